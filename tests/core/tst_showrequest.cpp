#include "core/ShowRequest.h"

#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using State = ShowRequestReader::State;
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(QList<ResourceLimit>)

class TestShowRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatTheClientSends_data();
    void readsWhatTheClientSends();
    void standardStreamsAreTheDescriptorsSent_data();
    void standardStreamsAreTheDescriptorsSent();
    void takesAnEnvironmentEntry_data();
    void takesAnEnvironmentEntry();
};

namespace {

const QList<ResourceLimit> kLimits{{RLIMIT_NOFILE, 512, 4096}, {RLIMIT_CORE, 0, RLIM_INFINITY}};

QByteArray request(const QByteArray &folder, const QByteArray &fields, const QByteArray &entries)
{
    return kShowRequestHeader.toByteArray() + folder + '\0' + fields + entries + '\0';
}

QByteArray usualFields() { return showRequestFields(077, 5, kLimits, {}); }

// The usual fields with one of them written as given.
QByteArray fieldsWith(const QByteArray &prefix, const QByteArray &field)
{
    QByteArrayList fields = usualFields().split('\0');
    for (QByteArray &each : fields)
        if (each.startsWith(prefix))
            each = field;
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

    const QByteArray entries("HOME=/home/u\0X=a=b\0EMPTY=\0", 26);
    const QByteArrayList environment{"HOME=/home/u", "X=a=b", "EMPTY="};
    const QByteArray usual = request("/home/u/a dir", usualFields(), entries);
    const qsizetype max = kMaxShowRequestBytes;
    QTest::newRow("folder, fields and entries")
        << usual << max << State::Complete << QByteArray("/home/u/a dir") << environment;
    QTest::newRow("no folder, no entries")
        << request("", usualFields(), "") << max << State::Complete << QByteArray() << QByteArrayList();
    QTest::newRow("last NUL still to come")
        << usual.chopped(1) << max << State::Incomplete << QByteArray() << QByteArrayList();
    QTest::newRow("header only begun")
        << QByteArray("zanfor-sh") << max << State::Incomplete << QByteArray() << QByteArrayList();
    QTest::newRow("the older client's request") << QByteArray("zanfor-show 1\n/\0A=1\0\0", 21) << max
                                                << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("wrong from the start")
        << QByteArray("GET / HTTP/1.0\r\n") << max << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("entry without =") << request("/", usualFields(), QByteArray("NOEQUALS\0", 9)) << max
                                     << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("bytes after the end")
        << usual + "B" << max << State::Refused << QByteArray() << QByteArrayList();
    QTest::newRow("over the limit") << usual << qsizetype(usual.size() - 1) << State::Refused << QByteArray()
                                    << QByteArrayList();
    QTest::newRow("a field left out")
        << request("/", usualFields().mid(usualFields().indexOf('\0') + 1), entries) << max << State::Refused
        << QByteArray() << QByteArrayList();
    const QList<std::pair<const char *, QByteArray>> badFields{
        {"umask not octal", fieldsWith("umask=", "umask=9")},
        {"umask past 0777", fieldsWith("umask=", "umask=1000")},
        {"nice past 19", fieldsWith("nice=", "nice=20")},
        {"nice with a sign", fieldsWith("nice=", "nice=+1")},
        {"no such resource", fieldsWith("limits=", "limits=99:1:2")},
        {"soft limit above hard", fieldsWith("limits=", "limits=7:10:5")},
        {"limit not a number", fieldsWith("limits=", "limits=7:x:-")},
        {"streams named but not sent", fieldsWith("streams=", "streams=1")},
        {"a stream beyond the three", fieldsWith("streams=", "streams=3")},
    };
    for (const auto &[name, fields] : badFields)
        QTest::newRow(name) << request("/", fields, entries) << max << State::Refused << QByteArray()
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
    for (qsizetype i = 0; i < bytes.size() && last == State::Incomplete; ++i)
        last = piecewise.add(bytes.sliced(i, 1));
    QCOMPARE(last, trailing ? State::Complete : state);

    for (const ShowRequestReader *reader : {&whole, &piecewise}) {
        if (trailing)
            break;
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

void TestShowRequest::standardStreamsAreTheDescriptorsSent_data()
{
    QTest::addColumn<QList<int>>("streams");
    QTest::addColumn<int>("sent");
    QTest::addColumn<State>("state");
    QTest::newRow("all three") << QList<int>{0, 1, 2} << 3 << State::Complete;
    QTest::newRow("input closed") << QList<int>{1, 2} << 2 << State::Complete;
    QTest::newRow("none") << QList<int>{} << 0 << State::Complete;
    QTest::newRow("one more sent than named") << QList<int>{1, 2} << 3 << State::Refused;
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
        numbers << descriptors.back().get();
    }
    ShowRequestReader reader;
    QVERIFY(reader.addDescriptors(std::move(descriptors)));
    QCOMPARE(reader.add(request("/", showRequestFields(022, 0, {}, streams), "")), state);
    if (state != State::Complete)
        return;
    std::optional<ProcessContext> asker = reader.takeRequest();
    QVERIFY(asker && asker->standardStreams);
    for (int slot = 0; slot < 3; ++slot) {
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
    QTest::newRow("twice: the last counts, both go")
        << QByteArrayList{"DESKTOP_STARTUP_ID=a", "X=1", "DESKTOP_STARTUP_ID=b"} << QByteArray("b")
        << QByteArrayList{"X=1"};
    QTest::newRow("empty value") << QByteArrayList{"DESKTOP_STARTUP_ID="} << QByteArray() << QByteArrayList();
    QTest::newRow("longer names stay")
        << QByteArrayList{"DESKTOP_STARTUP_ID_OLD=a", "DESKTOP_STARTUP_I=b"} << QByteArray()
        << QByteArrayList{"DESKTOP_STARTUP_ID_OLD=a", "DESKTOP_STARTUP_I=b"};
}

void TestShowRequest::takesAnEnvironmentEntry()
{
    QFETCH(QByteArrayList, environment);
    QFETCH(QByteArray, value);
    QFETCH(QByteArrayList, left);
    QCOMPARE(takeEnvironmentEntry(environment, "DESKTOP_STARTUP_ID"), value);
    QCOMPARE(environment, left);
}

QTEST_APPLESS_MAIN(TestShowRequest)
#include "tst_showrequest.moc"
