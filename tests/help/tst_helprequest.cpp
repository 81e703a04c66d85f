#include "help/HelpRequest.h"
#include "help/ViewerOptions.h"

#include <QTest>

using State = HelpRequestReader::State;

class TestHelpRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerGathersPieces_data();
    void readerGathersPieces();
    void readerRefuses_data();
    void readerRefuses();
    void optionsAreOurs_data();
    void optionsAreOurs();
};

namespace {

const HelpRequest kRequest{QStringLiteral("/usr/share/zanfor/ZANFOR.HLP"), 41019,
                           QStringLiteral("Zanfor Help: <b>Über</b>\nzwei")};

} // namespace

void TestHelpRequest::readerGathersPieces_data()
{
    QTest::addColumn<int>("pieceSize");    // 0: all at once
    QTest::addColumn<QByteArray>("after"); // bytes after the request, ignored
    QTest::newRow("at once") << 0 << QByteArray();
    QTest::newRow("byte by byte") << 1 << QByteArray();
    QTest::newRow("pieces of 7, more after it") << 7 << QByteArray("more\nand more\n");
}

void TestHelpRequest::readerGathersPieces()
{
    QFETCH(int, pieceSize);
    QFETCH(QByteArray, after);
    const QByteArray bytes = kRequest.encode() + after;
    HelpRequestReader reader;
    State state = State::Incomplete;
    const qsizetype step = pieceSize ? pieceSize : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        state = reader.add(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        if (at + step < kRequest.encode().size())
            QCOMPARE(state, State::Incomplete);
    }
    QCOMPARE(state, State::Complete);
    QCOMPARE(reader.request(), std::optional<HelpRequest>(kRequest));
}

void TestHelpRequest::readerRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    const QByteArray title = QByteArray(40 * 1024, 'x');
    QTest::newRow("one byte over the limit without a newline")
        << QByteArray(kMaxHelpRequestBytes + 1, 'a') << int(State::Refused);
    QTest::newRow("a request of 64 KiB + 1")
        << HelpRequest{QString(), 1, QString(kMaxHelpRequestBytes, u'x')}.encode() << int(State::Refused);
    QTest::newRow("just under the limit")
        << HelpRequest{QString(), 1, QString(kMaxHelpRequestBytes * 3 / 4 - 8, u'x')}.encode()
        << int(State::Complete);
    QTest::newRow("two lines only") << QByteArray("Zm9v\n1\n") << int(State::Incomplete);
    QTest::newRow("context not a number") << QByteArray("Zm9v\none\nZm9v\n") << int(State::Refused);
    QTest::newRow("context with a blank") << QByteArray("Zm9v\n 1\nZm9v\n") << int(State::Refused);
    QTest::newRow("not base64") << QByteArray("Zm9v!\n1\nZm9v\n") << int(State::Refused);
    QTest::newRow("empty fields") << QByteArray("\n0\n\n") << int(State::Complete);
}

void TestHelpRequest::readerRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    HelpRequestReader reader;
    QCOMPARE(int(reader.add(bytes)), state);
    // Once refused, it stays so: nothing more is kept.
    if (state == int(State::Refused)) {
        QCOMPARE(reader.add(kRequest.encode()), State::Refused);
        QCOMPARE(reader.request(), std::nullopt);
    }
}

void TestHelpRequest::optionsAreOurs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("toolkit");
    QTest::addColumn<QString>("error");
    QTest::newRow("defaults") << QStringList{} << "ZANFOR.HLP" << 0 << "Zanfor Help" << QStringList{} << "";
    QTest::newRow("separate values") << QStringList{"--file", "A.HLP", "--context", "300", "--title", "Über"}
                                     << "A.HLP" << 300 << "Über" << QStringList{} << "";
    QTest::newRow("values after =, one with = in it")
        << QStringList{"--title=a=b", "--context=-5"} << "ZANFOR.HLP" << -5 << "a=b" << QStringList{} << "";
    QTest::newRow("toolkit options pass")
        << QStringList{"-platform", "offscreen", "--title", "-title"} << "ZANFOR.HLP" << 0 << "-title"
        << QStringList{"-platform", "offscreen"} << "";
    QTest::newRow("a value missing") << QStringList{"--title"} << "ZANFOR.HLP" << 0 << "Zanfor Help"
                                     << QStringList{} << "--title needs a value";
    QTest::newRow("not a number") << QStringList{"--context", "3x"} << "ZANFOR.HLP" << 0 << "Zanfor Help"
                                  << QStringList{} << "--context needs a number, not \"3x\"";
    QTest::newRow("unknown") << QStringList{"--colour", "red"} << "ZANFOR.HLP" << 0 << "Zanfor Help"
                             << QStringList{} << "unknown option --colour";
}

void TestHelpRequest::optionsAreOurs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(int, context);
    QFETCH(QString, title);
    QFETCH(QStringList, toolkit);
    QFETCH(QString, error);
    const ViewerOptions options = parseViewerOptions(arguments);
    QCOMPARE(options.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(options.request, (HelpRequest{file, context, title}));
    QCOMPARE(options.toolkit, toolkit);
}

QTEST_MAIN(TestHelpRequest)
#include "tst_helprequest.moc"
