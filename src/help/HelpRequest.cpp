#include "help/HelpRequest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QList>

QByteArray HelpRequest::encode() const
{
    return file.toUtf8().toBase64() + '\n' + QByteArray::number(context) + '\n' + title.toUtf8().toBase64() +
           '\n';
}

std::optional<HelpRequest> HelpRequest::decode(const QByteArray &bytes)
{
    const QList<QByteArray> parts = bytes.split('\n');
    if (parts.size() < 3)
        return std::nullopt;
    bool ok = false;
    HelpRequest request{QString::fromUtf8(QByteArray::fromBase64(parts[0])), parts[1].toInt(&ok),
                        QString::fromUtf8(QByteArray::fromBase64(parts[2]))};
    return ok ? std::optional<HelpRequest>(request) : std::nullopt;
}

QString helpSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        folder = QDir::tempPath() + QStringLiteral("/zanfor-%1").arg(getuid());
        const QByteArray local = QFile::encodeName(folder);
        mkdir(local.constData(), 0700);
        struct stat st {};
        // A folder someone else made, or left open to others, is not ours to use.
        if (lstat(local.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
            (st.st_mode & 077) != 0)
            return {};
    }
    return folder + QStringLiteral("/zanfor-help.socket");
}
