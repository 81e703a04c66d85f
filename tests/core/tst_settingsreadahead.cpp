#include "core/Cycle.h"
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

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QByteArray kRead =
    "[Settings]\nTaskman.exe=xterm\nOther=kept\nLaunch1=Read,/bin/read,/r\nLaunch2=Two,/bin/two,/t\n";
// As long as kRead, so that only the time and the inode can tell them apart.
const QByteArray kChanged =
    "[Settings]\nTaskman.exe=xterm\nOther=kept\nLaunch1=Chgd,/bin/chgd,/c\nLaunch2=Two,/bin/two,/t\n";

timespec modifiedAt(const QString &path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Changes the file as a row says. Run on the reading thread once its read is done, so
// no QtTest check here: the row checks what this gives.
bool changeFile(const QString &change, const QString &path, const timespec &readAt)
{
    const QByteArray name = QFile::encodeName(path);
    if (change.startsWith(QStringLiteral("rewritten"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(kChanged) != kChanged.size())
            return false;
        file.close();
        // Within the same second as the read: only the nanoseconds tell, or nothing does.
        const long ns =
            change == QStringLiteral("rewritten") ? (readAt.tv_nsec + 1) % 1000000000 : readAt.tv_nsec;
        const timespec times[2] = {readAt, {readAt.tv_sec, ns}};
        return utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    }
    if (change == QStringLiteral("replaced")) {
        // Another file under its name: written beside it while it exists, so its inode is another.
        const QString next = path + QStringLiteral(".next");
        return writeFile(next, kChanged) &&
               std::rename(QFile::encodeName(next).constData(), name.constData()) == 0;
    }
    if (change == QStringLiteral("made"))
        return writeFile(path, kChanged);
    if (change == QStringLiteral("removed"))
        return QFile::remove(path);
    return change.isEmpty();
}

} // namespace

class TestSettingsReadAhead : public QObject {
    Q_OBJECT
    Cycle mCycle;

private Q_SLOTS:
    void init() { mCycle = Cycle{}; }
    void theLoadTakesTheReadOnlyOfTheFileAsItIs_data();
    void theLoadTakesTheReadOnlyOfTheFileAsItIs();
    void aSaveAfterTheReadKeepsWhatItDoesNotKnow();
    void aReadAheadMayTakeThePlaceOfARunningOne();
};

void TestSettingsReadAhead::theLoadTakesTheReadOnlyOfTheFileAsItIs_data()
{
    QTest::addColumn<QString>("before"); // the file at the start: "read", "missing", "a folder"
    QTest::addColumn<QString>("change"); // made between the read and the load
    QTest::addColumn<bool>("prefilled"); // a window made ahead was filled with the read first
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<int>("boxes");
    const QStringList read{"Read", "Two"};
    const QStringList changed{"Chgd", "Two"};
    for (const bool prefilled : {false, true}) {
        const char *by = prefilled ? ", into a window made ahead" : ", by the load";
        const auto row = [by](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString(name) + by));
        };
        row("unchanged") << "read"
                         << "" << prefilled << read << 0;
        row("rewritten in place, same size") << "read"
                                             << "rewritten" << prefilled << changed << 0;
        // What shows that the read is what the load took: the file it no longer is.
        row("rewritten, its identity put back: the read is taken")
            << "read"
            << "rewritten, identity put back" << prefilled << read << 0;
        row("replaced by another file") << "read"
                                        << "replaced" << prefilled << changed << 0;
        row("removed") << "read"
                       << "removed" << prefilled << QStringList{} << 0;
        row("made after the read") << "missing"
                                   << "made" << prefilled << changed << 0;
        row("missing") << "missing"
                       << "" << prefilled << QStringList{} << 0;
        row("unreadable: said where it can be") << "a folder"
                                                << "" << prefilled << QStringList{} << 1;
    }
}

void TestSettingsReadAhead::theLoadTakesTheReadOnlyOfTheFileAsItIs()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(bool, prefilled);
    QFETCH(QStringList, descriptions);
    QFETCH(int, boxes);
    TestHome home;
    Doubles doubles;
    QVERIFY(QDir().mkpath(home.configFolder()));
    if (before == "read")
        home.writeIni(kRead);
    else if (before == "a folder")
        QVERIFY(QDir().mkpath(home.iniPath()));
    const QString path = home.iniPath();
    const timespec readAt = modifiedAt(path);

    bool changed = false; // the reading thread's until the read is taken
    SettingsSnapshot snapshot;
    snapshot.useReadAhead(SettingsReadAhead::start(
        [&changed, &change, &path, readAt] { changed = changeFile(change, path, readAt); }));
    Init init;
    LaunchList list;
    if (prefilled)
        snapshot.prefill(list);
    snapshot.load(mCycle, init, list);
    QVERIFY(changed);
    QStringList shown;
    for (int i = 0; i < list.count(); ++i)
        shown << list.description(i);
    QCOMPARE(shown, descriptions);
    QCOMPARE(mCycle.gLastLoadedIndex, qint16(descriptions.size() - 1));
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
    snapshot.load(mCycle, init, list);
    QCOMPARE(list.count(), 2);
    QCOMPARE(mCycle.gTaskManager, QStringLiteral("xterm"));
    list.removeAt(0);
    mCycle.gListChanged = kTrue;
    QVERIFY(SaveSettings(mCycle, init, list, mCycle.gConfirmDeletes).ok);
    QCOMPARE(home.readIni(),
             QByteArray("[Settings]\nTaskman.exe=xterm\nOther=kept\nLaunch1=Two,/bin/two,/t\n"));
}

// One put in the place of another that is still reading waits for that read first:
// its thread may not be left running, nor its reader go under it.
void TestSettingsReadAhead::aReadAheadMayTakeThePlaceOfARunningOne()
{
    const TestHome home;
    home.writeIni(kRead);
    SettingsReadAhead ahead;
    ahead = SettingsReadAhead::start();
    ahead = SettingsReadAhead::start();
    const std::optional<SettingsFileContents> read = ahead.take();
    QVERIFY(read);
    QCOMPARE(read->items.count(), 2);
    ahead = SettingsReadAhead::start();
    ahead = SettingsReadAhead(); // nothing to read any more
    QVERIFY(!ahead.take());
}

QTEST_GUILESS_MAIN(TestSettingsReadAhead)
#include "tst_settingsreadahead.moc"
