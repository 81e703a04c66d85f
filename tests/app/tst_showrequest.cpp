/*
 * Checks two things about show requests: how a byte stream is turned into a working directory plus
 * environment entries, and how one variable is pulled out of such a list. Each _data function
 * fills a table, and Qt Test runs the function of the same name once per row. Rows for the reader
 * carry raw bytes, a size limit and the expected state; the folder and entries count only where
 * that state is Complete.
 */
#include "app/ShowRequest.h"

#include <QTest>

using State = ShowRequestReader::State;
// Makes State known to Qt's meta-type system, so that it can be a column type in addColumn and
// QFETCH.
Q_DECLARE_METATYPE(State)

class TestShowRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatTheClientSends_data();
    void readsWhatTheClientSends();
    void takesAnEnvironmentEntry_data();
    void takesAnEnvironmentEntry();
};

// Appends the body at its full stored size, so NUL bytes inside it survive.
static QByteArray request(const QByteArray &body) { return kShowRequestHeader.toByteArray() + body; }

void TestShowRequest::readsWhatTheClientSends_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<State>("state");
    QTest::addColumn<QByteArray>("workingDirectory");
    QTest::addColumn<QByteArrayList>("environment");

    // The length is given because the constructor would otherwise stop at the first NUL. With
    // their NULs the parts take 14 + 13 + 6 + 7 bytes, and one more NUL ends the list, which makes
    // 41. Change the text and the count must follow. X=a=b shows that only the first = splits name
    // from value, and EMPTY= that a value may be empty.
    const QByteArray usual("/home/u/a dir\0HOME=/home/u\0X=a=b\0EMPTY=\0\0", 41);
    const QByteArrayList usualEnvironment{"HOME=/home/u", "X=a=b", "EMPTY="};
    QTest::newRow("folder and entries") << request(usual) << kMaxShowRequestBytes << State::Complete
                                        << QByteArray("/home/u/a dir") << usualEnvironment;
    // The first NUL ends an empty folder and the second ends an empty list, so this is a complete
    // request, not a broken one.
    QTest::newRow("nothing but the ends") << request(QByteArray("\0\0", 2)) << kMaxShowRequestBytes
                                          << State::Complete << QByteArray() << QByteArrayList();
    QTest::newRow("no folder, one entry") << request(QByteArray("\0A=1\0\0", 6)) << kMaxShowRequestBytes
                                          << State::Complete << QByteArray() << QByteArrayList{"A=1"};
    // The NUL after A=1 ends only that entry. Without the second one the reader can't know that no
    // further entry follows, so it has to keep waiting.
    QTest::newRow("last NUL still to come") << request(QByteArray("/\0A=1\0", 6)) << kMaxShowRequestBytes
                                            << State::Incomplete << QByteArray() << QByteArrayList();
    // A correct but unfinished start of the header must not be refused, since the rest may still
    // arrive.
    QTest::newRow("header only begun") << QByteArray("zanfor-sh") << kMaxShowRequestBytes << State::Incomplete
                                       << QByteArray() << QByteArrayList();
    QTest::newRow("another header") << QByteArray("zanfor-show 2\n/\0\0", 17) << kMaxShowRequestBytes
                                    << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("wrong from the start") << QByteArray("GET / HTTP/1.0\r\n") << kMaxShowRequestBytes
                                          << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("entry without =") << request(QByteArray("/\0NOEQUALS\0\0", 12)) << kMaxShowRequestBytes
                                     << State::Refused << QByteArray() << QByteArrayList();
    // Refused only when B arrives in the same piece as the end of the list; the test function
    // treats this row separately by its name, so renaming it breaks that check.
    QTest::newRow("bytes after the end") << request(QByteArray("/\0A=1\0\0B", 8)) << kMaxShowRequestBytes
                                         << State::Refused << QByteArray() << QByteArrayList();
    // The body alone has 41 bytes, one more than the limit of 40, so the request is too long
    // whatever the header adds.
    QTest::newRow("over the limit") << request(usual) << qsizetype(40) << State::Refused << QByteArray()
                                    << QByteArrayList();
}

// Whole and a byte at a time: a stream socket may cut the request anywhere.
void TestShowRequest::readsWhatTheClientSends()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, maxBytes);
    QFETCH(State, state);
    QFETCH(QByteArray, workingDirectory);
    QFETCH(QByteArrayList, environment);

    ShowRequestReader whole(maxBytes);
    QCOMPARE(whole.add(bytes), state);
    // What comes after a complete request in a later piece is no longer read.
    const bool trailing = QTest::currentDataTag() == QByteArrayView("bytes after the end");
    ShowRequestReader piecewise(maxBytes);
    State last = State::Incomplete;
    // Stops at the first decision. In the row with trailing bytes that is the second NUL of the
    // end, so B is never passed on and the state stays Complete.
    for (qsizetype i = 0; i < bytes.size() && last == State::Incomplete; ++i)
        last = piecewise.add(bytes.sliced(i, 1));
    QCOMPARE(last, trailing ? State::Complete : state);

    // Both readers must give the same result however the bytes were cut. The trailing row is left
    // out because there one reader refused and the other completed.
    for (const ShowRequestReader *reader : {&whole, &piecewise}) {
        if (trailing)
            break;
        QCOMPARE(reader->request().has_value(), state == State::Complete);
        if (reader->request()) {
            QCOMPARE(reader->request()->workingDirectory, workingDirectory);
            QCOMPARE(reader->request()->environment, environment);
        }
    }
    // Once decided, more bytes change nothing.
    if (state != State::Incomplete)
        QCOMPARE(whole.add(QByteArrayView("A=1\0\0", 5)), state);
}

void TestShowRequest::takesAnEnvironmentEntry_data()
{
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArrayList>("left");

    // The returned value is empty here and in the "empty value" row alike; only the list left over
    // tells a missing entry from an empty one.
    QTest::newRow("none") << QByteArrayList{"HOME=/h"} << QByteArray() << QByteArrayList{"HOME=/h"};
    QTest::newRow("one") << QByteArrayList{"HOME=/h", "DESKTOP_STARTUP_ID=a_TIME1", "PATH=/bin"}
                         << QByteArray("a_TIME1") << QByteArrayList{"HOME=/h", "PATH=/bin"};
    QTest::newRow("twice: the last counts, both go")
        << QByteArrayList{"DESKTOP_STARTUP_ID=a", "X=1", "DESKTOP_STARTUP_ID=b"} << QByteArray("b")
        << QByteArrayList{"X=1"};
    QTest::newRow("empty value") << QByteArrayList{"DESKTOP_STARTUP_ID="} << QByteArray() << QByteArrayList();
    // One name is longer and one shorter than the name asked for, so a match on a mere prefix in
    // either direction would show up here.
    QTest::newRow("longer names stay")
        << QByteArrayList{"DESKTOP_STARTUP_ID_OLD=a", "DESKTOP_STARTUP_I=b"} << QByteArray()
        << QByteArrayList{"DESKTOP_STARTUP_ID_OLD=a", "DESKTOP_STARTUP_I=b"};
}

void TestShowRequest::takesAnEnvironmentEntry()
{
    QFETCH(QByteArrayList, environment);
    QFETCH(QByteArray, value);
    QFETCH(QByteArrayList, left);
    // The call removes entries from the list it is given, so it has to run before the list is
    // compared. QFETCH made a local copy, which leaves the table untouched.
    QCOMPARE(takeEnvironmentEntry(environment, "DESKTOP_STARTUP_ID"), value);
    QCOMPARE(environment, left);
}

QTEST_APPLESS_MAIN(TestShowRequest)
#include "tst_showrequest.moc"
