/*
 * Checks the show request from both ends: the bytes the client's writer makes, and what
 * ShowRequestReader reads from them. A request is a run of texts ended by NULs: the header with
 * the folder, the umask, nice, limits and streams fields, then the environment entries, closed by
 * an empty one. Tests pass such bytes to add(), which answers Incomplete, Complete or Refused, and
 * compare the resulting ProcessContext. Descriptors have to be added before the bytes that name
 * them. The last test goes the other way and takes the resident's reply lines from a socket.
 */
#include "core/ShowRequest.h"

#include "show/ShowReply.h"
#include "support/ShowRequestBytes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// The environment of this process, ended by a null pointer. POSIX leaves its declaration to the
// program that uses it.
extern char **environ;

using State = ShowRequestReader::State;
// Lets the data tables hold these types; addColumn and QFETCH pass them through Qt's meta-type
// system.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(QList<ResourceLimit>)

class TestShowRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatTheClientSends_data();
    void readsWhatTheClientSends();
    void readsThisProcessAsTheClientSendsIt();
    void writesNumbersAsTheReaderReadsThem_data();
    void writesNumbersAsTheReaderReadsThem();
    void writesIntoTheCallersRoomUntilItIsOutgrown_data();
    void writesIntoTheCallersRoomUntilItIsOutgrown();
    void standardStreamsAreTheDescriptorsSent_data();
    void standardStreamsAreTheDescriptorsSent();
    void takesAnEnvironmentEntry_data();
    void takesAnEnvironmentEntry();
    void theClientTakesWholeRepliesAsTheyCome();
};

namespace {

// On Linux these are resources 7 and 4, so they are not in the order of their numbers. The reader
// must give them back in the order sent, with the unlimited hard limit intact.
const QList<ResourceLimit> kLimits{{RLIMIT_NOFILE, 512, 4096}, {RLIMIT_CORE, 0, RLIM_INFINITY}};

// The mask, nice value and limits set here are the ones readsWhatTheClientSends() expects of every
// complete request, so the two must change together.
MadeUpAsker usualAsker(const QByteArray &folder, const QByteArrayList &environment)
{
    MadeUpAsker asker;
    asker.folder = folder;
    asker.fileMask = 077;
    asker.niceValue = 5;
    asker.limits = kLimits;
    asker.environment = environment;
    return asker;
}

// The writer's bytes with the field that begins with prefix written as given, or
// left out when that is null.
QByteArray withField(const QByteArray &bytes, const QByteArray &prefix, const QByteArray &field)
{
    // Splitting keeps empty parts, so the join at the end restores the closing NULs exactly. Part
    // 0 holds the header and the folder, which is why the search starts at 1.
    QByteArrayList fields = bytes.split('\0');
    for (qsizetype i = 1; i < fields.size(); ++i) {
        if (!fields[i].startsWith(prefix))
            continue;
        // Null and empty differ here: null takes the field out together with its NUL, while an
        // empty text would leave an empty field in its place.
        if (field.isNull())
            fields.removeAt(i);
        else
            fields[i] = field;
        // Only the first match is changed; a later environment entry with the same beginning
        // stays.
        break;
    }
    return fields.join('\0');
}

} // namespace

void TestShowRequest::readsWhatTheClientSends_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<State>("state");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArrayList>("environment");

    // A value may contain "=" or be empty; only an entry without any "=" is refused further down.
    const QByteArrayList environment{"HOME=/home/u", "X=a=b", "EMPTY="};
    const QByteArray usual = writtenShowRequest(usualAsker("/home/u/a dir", environment));
    const qsizetype max = kMaxShowRequestBytes;
    QTest::newRow("folder, fields and entries")
        << usual << max << State::Complete << QByteArray("/home/u/a dir") << environment;
    QTest::newRow("no folder, no entries") << writtenShowRequest(usualAsker("", {})) << max << State::Complete
                                           << QByteArray() << QByteArrayList();
    // Every text has arrived, but the closing empty entry lacks its NUL, so the reader has to go
    // on waiting.
    QTest::newRow("last NUL still to come")
        << usual.chopped(1) << max << State::Incomplete << QByteArray() << QByteArrayList();
    QTest::newRow("header only begun")
        << usual.left(9) << max << State::Incomplete << QByteArray() << QByteArrayList();
    // The length is given because the text contains NULs, at which a plain conversion would stop:
    // 14 bytes of header line, "/" and its NUL, "A=1" and its NUL, and the closing NUL make 21.
    QTest::newRow("the older client's request") << QByteArray("zanfor-show 1\n/\0A=1\0\0", 21) << max
                                                << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("wrong from the start")
        << QByteArray("GET / HTTP/1.0\r\n") << max << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("entry without =") << withField(usual, "X=", "NOEQUALS") << max << State::Refused
                                     << QByteArray() << QByteArrayList();
    QTest::newRow("bytes after the end")
        << usual + "B" << max << State::Refused << QByteArray() << QByteArrayList();
    // The limit is one byte less than the request, so a request that is otherwise good is refused
    // for its size alone.
    QTest::newRow("over the limit") << usual << qsizetype(usual.size() - 1) << State::Refused << QByteArray()
                                    << QByteArrayList();
    // The null QByteArray removes the umask field. The fields are not optional, and a missing one
    // refuses the request.
    QTest::newRow("a field left out") << withField(usual, ZANFOR_SHOW_UMASK, QByteArray()) << max
                                      << State::Refused << QByteArray() << QByteArrayList();
    // Each row holds its name, the prefix that finds the field, and the text put in its place.
    // Octal 1000 is 512, one more than 0777. In "limits" a resource, its soft and its hard limit
    // are parted by colons, and 10 over 5 breaks their order. "streams=1" is well formed, but no
    // descriptor came with it.
    const QList<std::tuple<const char *, QByteArray, QByteArray>> badFields{
        {"umask not octal", ZANFOR_SHOW_UMASK, "umask=9"},
        {"umask past 0777", ZANFOR_SHOW_UMASK, "umask=1000"},
        {"nice past 19", ZANFOR_SHOW_NICE, "nice=20"},
        {"nice with a sign", ZANFOR_SHOW_NICE, "nice=+1"},
        {"no such resource", ZANFOR_SHOW_LIMITS, "limits=99:1:2"},
        {"soft limit above hard", ZANFOR_SHOW_LIMITS, "limits=7:10:5"},
        {"limit not a number", ZANFOR_SHOW_LIMITS, "limits=7:x:-"},
        {"streams named but not sent", ZANFOR_SHOW_STREAMS, "streams=1"},
        {"a stream beyond the three", ZANFOR_SHOW_STREAMS, "streams=3"},
    };
    // One field differs from a request that is otherwise accepted, so the refusal can only come
    // from that field.
    for (const auto &[name, prefix, field] : badFields)
        QTest::newRow(name) << withField(usual, prefix, field) << max << State::Refused << QByteArray()
                            << QByteArrayList();
}
// Whole and a byte at a time: a stream socket may cut the request anywhere.
void TestShowRequest::readsWhatTheClientSends()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, maxBytes);
    QFETCH(State, state);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArrayList, environment);

    ShowRequestReader whole(maxBytes);
    QCOMPARE(whole.add(bytes), state);
    // What comes after a complete request in a later piece is no longer read.
    const bool trailing = QTest::currentDataTag() == QByteArrayView("bytes after the end");
    ShowRequestReader piecewise(maxBytes);
    State last = State::Incomplete;
    // Stops at the first answer other than Incomplete. With "bytes after the end" that is Complete
    // at the closing NUL, so the "B" is never passed on.
    for (qsizetype i = 0; i < bytes.size() && last == State::Incomplete; ++i)
        last = piecewise.add(bytes.sliced(i, 1));
    QCOMPARE(last, trailing ? State::Complete : state);

    for (const ShowRequestReader *reader : {&whole, &piecewise}) {
        // The two readers rightly disagree in this row, one Refused and the other Complete, so
        // there is no common result to compare.
        if (trailing)
            break;
        // A request is offered only once it is complete; neither a partial nor a refused one
        // leaves anything to use.
        QCOMPARE(reader->request().has_value(), state == State::Complete);
        if (const std::optional<ProcessContext> &asker = reader->request()) {
            QCOMPARE(asker->folder, folder);
            QCOMPARE(asker->environment, std::optional<QByteArrayList>(environment));
            QCOMPARE(asker->fileMask, std::optional<mode_t>(077));
            QCOMPARE(asker->niceValue, std::optional<int>(5));
            QCOMPARE(asker->limits, kLimits);
        }
    }
    // Once decided, more bytes change nothing.
    if (state != State::Incomplete)
        QCOMPARE(whole.add(QByteArrayView("A=1\0\0", 5)), state);
}

// What the client writes for a real process is what the reader gives back.
void TestShowRequest::readsThisProcessAsTheClientSendsIt()
{
    // Set before the request is written, so that it is part of it. The comma, "=" and spaces show
    // that only a NUL ends an entry.
    QVERIFY(qputenv("ZANFOR_SPACED", "a value, with = and spaces"));
    const QByteArray bytes = thisProcessShowRequest();
    ShowRequestReader reader;
    QCOMPARE(reader.add(bytes), State::Complete);
    const std::optional<ProcessContext> &asker = reader.request();
    QVERIFY(asker);
    QCOMPARE(asker->folder, QFile::encodeName(QDir::currentPath()));
    // Compared as a list, so the entries must also arrive in the order in which the process holds
    // them.
    QByteArrayList environment;
    for (char **entry = environ; *entry; ++entry)
        environment << *entry;
    QCOMPARE(asker->environment, std::optional<QByteArrayList>(environment));
    QVERIFY(environment.contains("ZANFOR_SPACED=a value, with = and spaces"));
    // The mask can only be read by setting another one, so 0 is set for a moment and the old mask
    // put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    QCOMPARE(asker->fileMask, std::optional<mode_t>(mask));
    QCOMPARE(asker->niceValue, std::optional<int>(getpriority(PRIO_PROCESS, 0)));
    QList<ResourceLimit> limits;
    // Walks the resources by rising number and leaves out those the system does not answer for;
    // the client's list must match in both respects.
    for (int resource = 0; resource < RLIM_NLIMITS; ++resource) {
        rlimit limit{};
        if (getrlimit(__rlimit_resource_t(resource), &limit) == 0)
            limits << ResourceLimit{resource, limit.rlim_cur, limit.rlim_max};
    }
    QCOMPARE(asker->limits, limits);
    // Set although no descriptor was added. As the row "none" of the streams test shows, the three
    // slots then hold -1.
    QVERIFY(asker->standardStreams);
}

void TestShowRequest::writesNumbersAsTheReaderReadsThem_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("niceValue");
    QTest::addColumn<QList<ResourceLimit>>("limits");
    QTest::addColumn<QList<int>>("streams");
    QTest::addColumn<QByteArrayList>("fields");
    const rlim_t none = RLIM_INFINITY;
    // A zero must still be written as one digit and not as an empty text. Resource 4 is
    // RLIMIT_CORE on Linux.
    QTest::newRow("zeros") << 0 << 0 << QList<ResourceLimit>{{RLIMIT_CORE, 0, 0}} << QList<int>{0}
                           << QByteArrayList{"umask=0", "nice=0", "limits=4:0:0", "streams=0"};
    // The mask is written in octal without a leading zero, limits are parted by semicolons, and an
    // unlimited one is written as "-".
    QTest::newRow("usual") << 022 << 10
                           << QList<ResourceLimit>{{RLIMIT_NOFILE, 1024, 524288}, {RLIMIT_CORE, 0, none}}
                           << QList<int>{0, 1, 2}
                           << QByteArrayList{"umask=22", "nice=10", "limits=7:1024:524288;4:0:-",
                                             "streams=0,1,2"};
    // The widest mask, the lowest nice value and the largest limit that is still a number: none -
    // 1 must come out in digits, and only none itself as "-".
    QTest::newRow("extremes") << 0777 << -20 << QList<ResourceLimit>{{RLIMIT_STACK, none - 1, none}}
                              << QList<int>{2}
                              << QByteArrayList{"umask=777", "nice=-20",
                                                "limits=3:" + QByteArray::number(qulonglong(none - 1)) + ":-",
                                                "streams=2"};
}

// Numbers are written without the C library's formatted output: as it would write them.
void TestShowRequest::writesNumbersAsTheReaderReadsThem()
{
    QFETCH(int, mask);
    QFETCH(int, niceValue);
    QFETCH(QList<ResourceLimit>, limits);
    QFETCH(QList<int>, streams);
    QFETCH(QByteArrayList, fields);
    MadeUpAsker made;
    made.folder = "/";
    made.fileMask = mode_t(mask);
    made.niceValue = niceValue;
    made.limits = limits;
    made.streams = streams;
    const QByteArray bytes = writtenShowRequest(made);
    const QByteArrayList written = bytes.split('\0');
    QCOMPARE(written.mid(1, 4), fields); // after the header and the folder

    // One descriptor for each stream named, since the reader refuses a request whose count
    // differs. What they refer to does not matter here.
    std::vector<UniqueDescriptor> descriptors;
    for (qsizetype i = 0; i < streams.size(); ++i)
        descriptors.emplace_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ShowRequestReader reader;
    // Must come before add(): the bytes make the request complete in one call, and the streams
    // they name have to be there by then.
    QVERIFY(reader.addDescriptors(std::move(descriptors)));
    QCOMPARE(reader.add(bytes), State::Complete);
    const std::optional<ProcessContext> &asker = reader.request();
    QCOMPARE(asker->fileMask, std::optional<mode_t>(mode_t(mask)));
    QCOMPARE(asker->niceValue, std::optional<int>(niceValue));
    QCOMPARE(asker->limits, limits);
}

void TestShowRequest::writesIntoTheCallersRoomUntilItIsOutgrown_data()
{
    const MadeUpAsker asker = usualAsker("/home/u", {"HOME=/home/u", "LONG=" + QByteArray(5000, 'x')});
    // Taken from the writer itself, so that the rows one byte short and just enough stay exact
    // when the format changes.
    const std::size_t size = std::size_t(writtenShowRequest(asker).size());
    QTest::addColumn<std::size_t>("room");
    QTest::addColumn<bool>("kept");
    QTest::newRow("outgrown at once") << std::size_t(8) << false;
    QTest::newRow("outgrown by its last byte") << size - 1 << false;
    QTest::newRow("just enough") << size << true;
    QTest::newRow("more than enough") << size * 3 << true;
}

void TestShowRequest::writesIntoTheCallersRoomUntilItIsOutgrown()
{
    QFETCH(std::size_t, room);
    QFETCH(bool, kept);
    // Must be the same asker as in the data function, because the sizes of the rows were measured
    // on that one.
    const MadeUpAsker asker = usualAsker("/home/u", {"HOME=/home/u", "LONG=" + QByteArray(5000, 'x')});
    // Starts as the opposite of what is expected, so a call that never sets it fails the row.
    bool keptInRoom = !kept;
    // The bytes must be the same whether they stayed in the room given or had to move out of it.
    QCOMPARE(writtenShowRequest(asker, room, &keptInRoom), writtenShowRequest(asker));
    QCOMPARE(keptInRoom, kept);
}

void TestShowRequest::standardStreamsAreTheDescriptorsSent_data()
{
    QTest::addColumn<QList<int>>("streams");
    QTest::addColumn<int>("sent");
    QTest::addColumn<State>("state");
    QTest::newRow("all three") << QList<int>{0, 1, 2} << 3 << State::Complete;
    // A client may have a stream closed: it names the other two and sends just those.
    QTest::newRow("input closed") << QList<int>{1, 2} << 2 << State::Complete;
    QTest::newRow("none") << QList<int>{} << 0 << State::Complete;
    // The counts must agree in this direction too; a descriptor that no stream claims refuses the
    // request.
    QTest::newRow("one more sent than named") << QList<int>{1, 2} << 3 << State::Refused;
    // The same two streams are accepted as 1,2 in the row "input closed", so the numbers have to
    // rise.
    QTest::newRow("named out of order") << QList<int>{2, 1} << 2 << State::Refused;
}

void TestShowRequest::standardStreamsAreTheDescriptorsSent()
{
    QFETCH(QList<int>, streams);
    QFETCH(int, sent);
    QFETCH(State, state);

    std::vector<UniqueDescriptor> descriptors;
    QList<int> numbers;
    for (int i = 0; i < sent; ++i) {
        descriptors.emplace_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
        // Noted before the descriptors move into the reader; each open one has a number of its
        // own, so a mix-up between streams would show.
        numbers << descriptors.back().get();
    }
    ShowRequestReader reader;
    // Three descriptors are accepted even in the row that names two. The mismatch appears only
    // when the bytes are read.
    QVERIFY(reader.addDescriptors(std::move(descriptors)));
    MadeUpAsker made;
    made.folder = "/";
    made.streams = streams;
    QCOMPARE(reader.add(writtenShowRequest(made)), state);
    if (state != State::Complete)
        return;
    // Taken out of the reader as a value of its own, unlike request(), which the other tests only
    // look at.
    std::optional<ProcessContext> asker = reader.takeRequest();
    QVERIFY(asker && asker->standardStreams);
    for (int slot = 0; slot < 3; ++slot) {
        // The position in the list of names is the position among the descriptors. For streams 1
        // and 2, slot 0 is not found and must hold -1, slot 1 holds the first descriptor and slot
        // 2 the second.
        const qsizetype at = streams.indexOf(slot);
        QCOMPARE((*asker->standardStreams)[std::size_t(slot)].get(), at < 0 ? -1 : numbers[at]);
    }
    // Four are more than any client has streams.
    std::vector<UniqueDescriptor> four(4);
    QVERIFY(!ShowRequestReader().addDescriptors(std::move(four)));
}

void TestShowRequest::takesAnEnvironmentEntry_data()
{
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArrayList>("left");

    QTest::newRow("none") << QByteArrayList{"HOME=/h"} << QByteArray() << QByteArrayList{"HOME=/h"};
    QTest::newRow("one") << QByteArrayList{"HOME=/h", "DESKTOP_STARTUP_ID=a_TIME1", "PATH=/bin"}
                         << QByteArray("a_TIME1") << QByteArrayList{"HOME=/h", "PATH=/bin"};
    // Both entries must go, or the one left behind would still be found by whoever gets the
    // environment next.
    QTest::newRow("twice: the last counts, both go")
        << QByteArrayList{"DESKTOP_STARTUP_ID=a", "X=1", "DESKTOP_STARTUP_ID=b"} << QByteArray("b")
        << QByteArrayList{"X=1"};
    // The value looks the same as when there is no entry, but the entry is still removed and the
    // list ends up empty.
    QTest::newRow("empty value") << QByteArrayList{"DESKTOP_STARTUP_ID="} << QByteArray() << QByteArrayList();
    // One name is a character sequence longer and the other one letter shorter, so the whole name
    // up to the "=" has to match.
    QTest::newRow("longer names stay")
        << QByteArrayList{"DESKTOP_STARTUP_ID_OLD=a", "DESKTOP_STARTUP_I=b"} << QByteArray()
        << QByteArrayList{"DESKTOP_STARTUP_ID_OLD=a", "DESKTOP_STARTUP_I=b"};
}

void TestShowRequest::takesAnEnvironmentEntry()
{
    QFETCH(QByteArrayList, environment);
    QFETCH(QByteArray, value);
    QFETCH(QByteArrayList, left);
    // Changes the list it is given, which is why the same variable is compared with "left"
    // afterwards.
    QCOMPARE(takeEnvironmentEntry(environment, "DESKTOP_STARTUP_ID"), value);
    QCOMPARE(environment, left);
}

// The answers come as the resident sends them, several lines in one piece or a line
// in several: each receive takes all there is, and the lines come out whole.
void TestShowRequest::theClientTakesWholeRepliesAsTheyCome()
{
    // A connected pair plays both sides within one process. Non-blocking, so that reading from an
    // empty socket returns at once instead of waiting forever.
    int ends[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
    const UniqueDescriptor resident(ends[0]);
    const UniqueDescriptor client(ends[1]);
    // Two whole lines and the first four letters of a third, sent in one piece.
    const QByteArray first = ZANFOR_SHOW_STARTING ZANFOR_SHOW_READY "stat";
    QCOMPARE(send(resident.get(), first.constData(), std::size_t(first.size()), 0), ssize_t(first.size()));

    zanfor_show_reply reply{};
    // One byte more than the reply can hold, for the NUL after a line that fills it.
    char line[sizeof reply.bytes + 1];
    // Nothing has been received yet, so there is no line to take; 1 means that a line was copied
    // out.
    QCOMPARE(zanfor_show_take_line(&reply, line, sizeof line), 0);
    QCOMPARE(zanfor_show_receive(&reply, client.get()), ssize_t(first.size()));
    char byte;
    // Peeking would find any byte left behind. The result -1 with EAGAIN means empty but still
    // open; a closed peer would give 0.
    QCOMPARE(recv(client.get(), &byte, 1, MSG_PEEK), ssize_t(-1)); // all of it taken at once
    QCOMPARE(errno, EAGAIN);
    QCOMPARE(zanfor_show_take_line(&reply, line, sizeof line), 1);
    QCOMPARE(QByteArray(line), QByteArray(ZANFOR_SHOW_STARTING));
    QCOMPARE(zanfor_show_take_line(&reply, line, sizeof line), 1);
    QCOMPARE(QByteArray(line), QByteArray(ZANFOR_SHOW_READY));
    QCOMPARE(zanfor_show_take_line(&reply, line, sizeof line), 0); // "stat" is no line yet

    // Completes the "stat" kept from the first piece; together they make the status line with the
    // number 7.
    QCOMPARE(send(resident.get(), "us 7\n", 5, 0), ssize_t(5));
    QCOMPARE(zanfor_show_receive(&reply, client.get()), ssize_t(5));
    QCOMPARE(zanfor_show_take_line(&reply, line, sizeof line), 1);
    QCOMPARE(QByteArray(line), QByteArray(ZANFOR_SHOW_STATUS "7\n"));
    // Lines that were taken must leave the buffer, or a long run of replies would fill it.
    QCOMPARE(reply.used, std::size_t(0));
}

// Runs without an application object; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestShowRequest)
#include "tst_showrequest.moc"
