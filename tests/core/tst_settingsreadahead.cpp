#include "core/Settings.h"
#include "core/SettingsReadAhead.h"
#include "core/SettingsSnapshot.h"
#include "core/SharedState.h"
#include "store/Init.h"
#include "store/LaunchList.h"

#include "support/Doubles.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QByteArray kRead =
    "[Settings]\nTaskman.exe=xterm\nOther=kept\nLaunch1=Read,/bin/read,/r\nLaunch2=Two,/bin/two,/t\n";
// As long as kRead, so that only the time and the inode can tell them apart.
const QByteArray kChanged =
    "[Settings]\nTaskman.exe=xterm\nOther=kept\nLaunch1=Chgd,/bin/chgd,/c\nLaunch2=Two,/bin/two,/t\n";

// The thread is given time to read before the change: had it not run by then, it
// reads the change, and the test holds either way.
void afterTheRead() { QTest::qWait(200); }

} // namespace

class TestSettingsReadAhead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theLoadTakesTheReadOnlyOfTheFileAsItIs_data();
    void theLoadTakesTheReadOnlyOfTheFileAsItIs();
    void aSaveAfterTheReadKeepsWhatItDoesNotKnow();
    void aReadAheadPutInPlaceOfAnotherWaitsForThatOne();
};

void TestSettingsReadAhead::theLoadTakesTheReadOnlyOfTheFileAsItIs_data()
{
    QTest::addColumn<QString>("before"); // the file at the start: "read", "missing", "a folder"
    QTest::addColumn<QString>("change"); // after the read: "", "rewritten", "replaced", "removed"
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<int>("boxes");
    const QStringList read{"Read", "Two"};
    const QStringList changed{"Chgd", "Two"};
    QTest::newRow("unchanged") << "read"
                               << "" << read << 0;
    QTest::newRow("rewritten in place, same size") << "read"
                                                   << "rewritten" << changed << 0;
    QTest::newRow("replaced by another file") << "read"
                                              << "replaced" << changed << 0;
    QTest::newRow("removed") << "read"
                             << "removed" << QStringList{} << 0;
    QTest::newRow("made after the read") << "missing"
                                         << "replaced" << changed << 0;
    QTest::newRow("missing") << "missing"
                             << "" << QStringList{} << 0;
    QTest::newRow("unreadable: said where it can be") << "a folder"
                                                      << "" << QStringList{} << 1;
}

void TestSettingsReadAhead::theLoadTakesTheReadOnlyOfTheFileAsItIs()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QStringList, descriptions);
    QFETCH(int, boxes);
    TestHome home;
    Doubles doubles;
    QVERIFY(QDir().mkpath(home.configFolder()));
    if (before == "read")
        home.writeIni(kRead);
    else if (before == "a folder")
        QVERIFY(QDir().mkpath(home.iniPath()));
    const timespec readAt = [&] {
        struct stat st {};
        stat(QFile::encodeName(home.iniPath()).constData(), &st);
        return st.st_mtim;
    }();

    SettingsSnapshot snapshot;
    snapshot.useReadAhead(SettingsReadAhead::start());
    afterTheRead();
    if (change == "rewritten") {
        QFile file(home.iniPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(kChanged), kChanged.size());
        file.close();
        // Within the same second as the read: only the nanoseconds tell.
        const timespec times[2] = {readAt, {readAt.tv_sec, (readAt.tv_nsec + 1) % 1000000000}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(home.iniPath()).constData(), times, 0), 0);
    } else if (change == "replaced") {
        home.writeIni(kChanged);
    } else if (change == "removed") {
        QVERIFY(QFile::remove(home.iniPath()));
    }

    Init init;
    LaunchList list;
    snapshot.load(init, list);
    QStringList shown;
    for (int i = 0; i < list.count(); ++i)
        shown << list.description(i);
    QCOMPARE(shown, descriptions);
    QCOMPARE(gLastLoadedIndex, qint16(descriptions.size() - 1));
    QCOMPARE(doubles.of("box").size(), boxes);
}

// The file's component comes with the read: what a save writes goes into the file
// as it was read, and the keys Zanfor does not know stay.
void TestSettingsReadAhead::aSaveAfterTheReadKeepsWhatItDoesNotKnow()
{
    TestHome home;
    Doubles doubles;
    home.writeIni(kRead);
    SettingsSnapshot snapshot;
    snapshot.useReadAhead(SettingsReadAhead::start());
    Init init;
    LaunchList list;
    snapshot.load(init, list);
    QCOMPARE(list.count(), 2);
    QCOMPARE(gTaskManager, QStringLiteral("xterm"));
    list.removeAt(0);
    gListChanged = kTrue;
    QVERIFY(SaveSettings(init, list, gConfirmDeletes).ok);
    QCOMPARE(home.readIni(),
             QByteArray("[Settings]\nTaskman.exe=xterm\nOther=kept\nLaunch1=Two,/bin/two,/t\n"));
}

// The one replaced has a thread that is still to be joined, whether or not it is
// still reading: it is waited for, not left to end the program.
void TestSettingsReadAhead::aReadAheadPutInPlaceOfAnotherWaitsForThatOne()
{
    TestHome home;
    Doubles doubles;
    home.writeIni(kRead);
    SettingsReadAhead ahead = SettingsReadAhead::start();
    ahead = SettingsReadAhead::start();
    const std::optional<SettingsReadAhead::Read> read = ahead.take();
    QVERIFY(read);
    QCOMPARE(read->contents.items.count(), 2);
}

QTEST_GUILESS_MAIN(TestSettingsReadAhead)
#include "tst_settingsreadahead.moc"
