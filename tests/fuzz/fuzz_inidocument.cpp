// libFuzzer target for the INI engine: any file must parse, write back unchanged
// when nothing changes, and give back a value that was just set; the vector loops
// of a save agree with their portable forms.
#include "store/AsciiText.h"
#include "store/IniDocument.h"
#include "store/TextCodec.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The numbered list read in one pass is the list read a key at a time.
void agreeOnNumberedValues(const IniDocument &doc, const QString &section)
{
    const std::vector<QString> values = doc.numberedValues(section, "Launch", 32767);
    std::size_t n = 0;
    for (; n < values.size(); ++n)
        if (doc.value(section, QStringLiteral("Launch") + QString::number(n + 1)) !=
                std::optional(values[n]) ||
            values[n].isEmpty())
            std::abort();
    if (!doc.value(section, QStringLiteral("Launch") + QString::number(n + 1)).value_or(QString()).isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the key, the next bytes up to the first NUL are the value,
    // the rest is the file.
    const auto keyNumber = static_cast<int>(data[0] % 8);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.indexOf('\0');
    QByteArray valueBytes = split < 0 ? QByteArray() : rest.left(split);
    const QByteArray file = split < 0 ? rest : rest.mid(split + 1);
    valueBytes.replace('\r', ' ').replace('\n', ' '); // a value is one line
    const QString value = decodeProfileText(valueBytes);

    // The fast loops of a save say what their portable forms say.
    if (!value.isEmpty()) {
        QByteArray fast(value.size(), '\0'), portable(value.size(), '\0');
        const bool fastOk = writeAscii(fast.data(), value);
        if (fastOk != writeAsciiPortable(portable.data(), value) || (fastOk && fast != portable))
            std::abort();
    }
    for (const QByteArray &raw : {valueBytes, file.left(value.size())}) {
        const std::string_view view(raw.constData(), std::size_t(raw.size()));
        if (isSameAscii(view, value) != isSameAsciiPortable(view, value))
            std::abort();
    }

    IniDocument doc = IniDocument::parse(file);
    if (doc.serialize() != file)
        std::abort();
    agreeOnNumberedValues(doc, keyNumber < 4 ? QStringLiteral("Settings") : QStringLiteral("settings"));

    const QString section = keyNumber < 4 ? QStringLiteral("Settings") : QStringLiteral("settings");
    const QString key = QStringLiteral("Launch") + QString::number(keyNumber);
    doc.set(section, key, value);
    doc.remove(section, QStringLiteral("Gone"));
    if (doc.value(section, key) != std::optional<QString>(value))
        std::abort();
    const IniDocument written = IniDocument::parse(doc.serialize());
    if (written.value(section, key) != std::optional<QString>(value))
        std::abort();
    if (written.value(section, QStringLiteral("Gone")))
        std::abort();
    agreeOnNumberedValues(doc, section);
    agreeOnNumberedValues(written, section);
    return 0;
}
