/*
 * Checks the two ways a help request comes into being: read from bytes and parsed from a command
 * line. For the first, encode() turns a request into four lines, and a HelpRequestReader is fed
 * them whole or in pieces until it reports Complete or Refused. A reader gathers one request and
 * keeps its state between calls, so each case makes a new one. For the second,
 * parseViewerOptions() splits arguments into a request, options left for the toolkit and an error
 * text. The cases share only kRequest, which stays constant.
 */
#include "help/HelpRequest.h"
#include "help/ViewerOptions.h"
#include "platform/display/WaylandActivation.h"

#include <QTest>

using State = HelpRequestReader::State;

// Qt Test pairs each slot with the one of the same name plus _data and runs it once per row, so
// the two names must change together.
class TestHelpRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerGathersPieces_data();
    void readerGathersPieces();
    void readerRefuses_data();
    void readerRefuses();
    void tokenTravels_data();
    void tokenTravels();
    void optionsAreOurs_data();
    void optionsAreOurs();
};

namespace {

// The title holds markup, a non-ASCII letter and a newline. The newline matters most: it must not
// be taken for the end of a field.
const HelpRequest kRequest{QStringLiteral("/usr/share/zanfor/ZANFOR.HLP"), 41019,
                           QStringLiteral("Zanfor Help: <b>Über</b>\nzwei")};

} // namespace

void TestHelpRequest::readerGathersPieces_data()
{
    QTest::addColumn<int>("pieceSize");    // 0: all at once
    QTest::addColumn<QByteArray>("after"); // bytes after the request, ignored
    QTest::newRow("at once") << 0 << QByteArray();
    QTest::newRow("byte by byte") << 1 << QByteArray();
    // The 14 bytes after the request outlast the piece that completes it: that piece can take at
    // most 6 of them, so at least one more add() follows and must still report Complete.
    QTest::newRow("pieces of 7, more after it") << 7 << QByteArray("more\nand more\n");
}

void TestHelpRequest::readerGathersPieces()
{
    QFETCH(int, pieceSize);
    QFETCH(QByteArray, after);
    const QByteArray bytes = kRequest.encode() + after;
    HelpRequestReader reader;
    State state = State::Incomplete;
    // Size 0 becomes the full length, which gives one pass; a step of 0 would never end the loop.
    const qsizetype step = pieceSize ? pieceSize : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        // The last piece may be shorter than step, and sliced() must not reach past the end.
        state = reader.add(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        // Measured against the request without the bytes after it. A piece that ends before the
        // request's last byte must leave the reader waiting; one that ends on or after it may
        // complete.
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
    // There is no newline here, so the count of bytes alone must refuse it; otherwise a sender
    // could make the reader gather without end.
    QTest::newRow("one byte over the limit without a newline")
        << QByteArray(kMaxHelpRequestBytes + 1, 'a') << int(State::Refused);
    // The limit holds for the encoded form: base64 makes the title a third longer than the limit
    // by itself.
    QTest::newRow("a request of 64 KiB + 1")
        << HelpRequest{QString(), 1, QString(kMaxHelpRequestBytes, u'x')}.encode() << int(State::Refused);
    // With a limit of 65,536 the title has 49,144 characters, which base64 turns into 65,528. Four
    // newlines and the digit of the context make 65,533, just inside.
    QTest::newRow("just under the limit")
        << HelpRequest{QString(), 1, QString(kMaxHelpRequestBytes * 3 / 4 - 8, u'x')}.encode()
        << int(State::Complete);
    // The fourth line is required even when there is no token. Three lines are not an error, since
    // the rest may still come.
    QTest::newRow("three lines only, as without a token")
        << QByteArray("Zm9v\n1\nZm9v\n") << int(State::Incomplete);
    QTest::newRow("context not a number") << QByteArray("Zm9v\none\nZm9v\n\n") << int(State::Refused);
    // Parsers such as strtol skip leading blanks, so the reader has to be stricter than they are.
    QTest::newRow("context with a blank") << QByteArray("Zm9v\n 1\nZm9v\n\n") << int(State::Refused);
    // QByteArray::fromBase64() skips foreign characters by default; here one of them must refuse
    // the whole request.
    QTest::newRow("not base64") << QByteArray("Zm9v!\n1\nZm9v\n\n") << int(State::Refused);
    QTest::newRow("token not base64") << QByteArray("Zm9v\n1\nZm9v\nto ken\n") << int(State::Refused);
    // encode() does not shorten a token that is too long; the reader refuses it. The size counts
    // before base64, as the next row shows by passing with one byte less.
    QTest::newRow("token longer than a compositor takes")
        << HelpRequest{QString(), 1, QString(), QByteArray(kMaxActivationTokenSize + 1, 't')}.encode()
        << int(State::Refused);
    QTest::newRow("token of the longest size")
        << HelpRequest{QString(), 1, QString(), QByteArray(kMaxActivationTokenSize, 't')}.encode()
        << int(State::Complete);
    // File, title and token may be empty, but the context still has to be a number.
    QTest::newRow("empty fields") << QByteArray("\n0\n\n\n") << int(State::Complete);
}

void TestHelpRequest::readerRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    HelpRequestReader reader;
    QCOMPARE(int(reader.add(bytes)), state);
    // Once refused, it stays so: nothing more is kept.
    if (state == int(State::Refused)) {
        // Even a complete, valid request cannot revive a refused reader, so a caller needs a new
        // one.
        QCOMPARE(reader.add(kRequest.encode()), State::Refused);
        QCOMPARE(reader.request(), std::nullopt);
    }
}

void TestHelpRequest::tokenTravels_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("as sway gives one") << QByteArray("d5f4bc4a-5e2b-4b2e-9c8a-6a3e2f0b1c7d");
    // The bytes 0xFF and 0xFE occur in no valid UTF-8, so a token passed through a string type
    // would come out changed.
    QTest::newRow("newlines, blanks and bytes of no encoding") << QByteArray("a\nb \r\x01\xff\xfe=\n\n", 10);
}

// The token comes out as it went in, whole or in pieces, with the other fields.
void TestHelpRequest::tokenTravels()
{
    QFETCH(QByteArray, token);
    HelpRequest request = kRequest;
    request.activationToken = token;
    const QByteArray bytes = request.encode();
    // One newline per field, although the title holds one and a token may hold several: this is
    // what lets the reader find the end by counting lines.
    QCOMPARE(bytes.count('\n'), 4);
    QCOMPARE(HelpRequest::decode(bytes), std::optional<HelpRequest>(request));
    HelpRequestReader reader;
    State state = State::Incomplete;
    for (qsizetype at = 0; at < bytes.size(); ++at)
        state = reader.add(QByteArrayView(bytes).sliced(at, 1));
    QCOMPARE(state, State::Complete);
    // request() is empty until the reader is complete; the comparison above leaves the function on
    // failure, before this dereference.
    QCOMPARE(reader.request()->activationToken, token);
}

void TestHelpRequest::optionsAreOurs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QStringList>("toolkit");
    QTest::addColumn<QString>("error");
    const QByteArray none;
    QTest::newRow("defaults") << QStringList{} << "ZANFOR.HLP" << 0 << "Zanfor Help" << none << QStringList{}
                              << "";
    QTest::newRow("separate values") << QStringList{"--file", "A.HLP", "--context", "300", "--title", "Über"}
                                     << "A.HLP" << 300 << "Über" << none << QStringList{} << "";
    // Only the first = separates name from value, so --title=a=b gives a=b. A minus sign is part
    // of the number.
    QTest::newRow("values after =, one with = in it")
        << QStringList{"--title=a=b", "--context=-5"} << "ZANFOR.HLP" << -5 << "a=b" << none << QStringList{}
        << "";
    QTest::newRow("an activation token")
        << QStringList{"--activation-token", "sway-token-1", "--context", "7"} << "ZANFOR.HLP" << 7
        << "Zanfor Help" << QByteArray("sway-token-1") << QStringList{} << "";
    // An option's value is taken as it stands, even with a dash in front. Options with a single
    // dash that are not values go on to the toolkit in their order, along with their arguments.
    QTest::newRow("toolkit options pass")
        << QStringList{"-platform", "offscreen", "--title", "-title"} << "ZANFOR.HLP" << 0 << "-title" << none
        << QStringList{"-platform", "offscreen"} << "";
    // In the rows with an error only the error text is compared; the other columns are fillers.
    QTest::newRow("a value missing") << QStringList{"--title"} << "ZANFOR.HLP" << 0 << "Zanfor Help" << none
                                     << QStringList{} << "--title needs a value";
    QTest::newRow("a token missing") << QStringList{"--activation-token"} << "ZANFOR.HLP" << 0
                                     << "Zanfor Help" << none << QStringList{}
                                     << "--activation-token needs a value";
    QTest::newRow("not a number") << QStringList{"--context", "3x"} << "ZANFOR.HLP" << 0 << "Zanfor Help"
                                  << none << QStringList{} << "--context needs a number, not \"3x\"";
    // Two dashes mark an option as the viewer's own, so an unknown one is an error and is not
    // passed to the toolkit.
    QTest::newRow("unknown") << QStringList{"--colour", "red"} << "ZANFOR.HLP" << 0 << "Zanfor Help" << none
                             << QStringList{} << "unknown option --colour";
}

void TestHelpRequest::optionsAreOurs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(int, context);
    QFETCH(QString, title);
    QFETCH(QByteArray, token);
    QFETCH(QStringList, toolkit);
    QFETCH(QString, error);
    const ViewerOptions options = parseViewerOptions(arguments);
    QCOMPARE(options.error, error);
    if (!error.isEmpty())
        return;
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    QCOMPARE(options.request, (HelpRequest{file, context, title, token}));
    QCOMPARE(options.toolkit, toolkit);
}

QTEST_MAIN(TestHelpRequest)
#include "tst_helprequest.moc"
