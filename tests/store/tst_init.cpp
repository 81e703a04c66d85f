/*
 * Saves and reads settings through Init on real files in a TestHome, and checks the bytes, owner,
 * mode and folder contents that result. openInit() ties a component to one file and section;
 * saveKey() runs beginSave(), setKey(), write() and commitSave() in that order and stops at the
 * first failure. Faults come from Doubles, from file modes or from the system. Where a test needs
 * a size limit, a held lock or a killed save, it forks, so that the test process itself goes on
 * and can look at what is left.
 */
#include "store/Init.h"

#include "support/ChildProcess.h"
#include "support/Doubles.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool runningAsRoot() { return geteuid() == 0; }

// A file replaced by a rename has another inode, so an equal number before and after shows that no
// replacement took place. Gives 0 when stat fails.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

Init openInit()
{
    Init init;
    init.setFileName(QStringLiteral("ZANFOR.INI"));
    init.setSection(QStringLiteral("Settings"));
    return init;
}

// One save of one key, as a separate step of its own.
Outcome saveKey(Init &init, const QString &key, const QString &value)
{
    // An Outcome tests as false on failure, so the caller gets the reason of the first step that
    // failed and no later step runs.
    if (const Outcome begun = init.beginSave(); !begun)
        return begun;
    init.setKey(key);
    if (const Outcome written = init.write(value); !written)
        return written;
    return init.commitSave();
}

} // namespace

class TestInit : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Doubles> mDoubles;

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so no
    // row uses the Doubles of an earlier one.
    void init() { mDoubles = std::make_unique<Doubles>(); }
    void cleanup() { mDoubles.reset(); }
    void operationsOfTheComponent();
    void pathFollowsXdgRules_data();
    void pathFollowsXdgRules();
    void firstWriteCreatesPrivateFolder();
    void saveKeepsWhatAnotherProgramChanged();
    void symbolicLinkTargetIsUpdated();
    void permissionsAreKept();
    void failedSaveReportsAndKeepsOldFile_data();
    void failedSaveReportsAndKeepsOldFile();
    void readOnlyFolderFails();
    void fullDiskFails();
    void lockHeldElsewhereFailsAfterFiveSeconds();
    void rootSaveKeepsTheOwner();
    void interruptedSaveLeavesOldOrNewFile_data();
    void interruptedSaveLeavesOldOrNewFile();
    void unchangedSaveLeavesFileUntouched();
};

// write() and remove() are called here without beginSave(), and each shows in the file at once.
// They act on the key set last, so remove() takes N and leaves A.
void TestInit::operationsOfTheComponent()
{
    TestHome home;
    Init init = openInit();
    init.setKey(QStringLiteral("A"));
    QCOMPARE(init.read(), QString()); // no file yet
    QVERIFY(init.write(QStringLiteral("one")).ok);
    QCOMPARE(init.read(), QStringLiteral("one"));
    init.setKey(QStringLiteral("N"));
    QVERIFY(init.write(-1).ok);
    QCOMPARE(home.readIni(), QByteArray("[Settings]\nA=one\nN=-1\n"));
    QVERIFY(init.remove().ok);
    QCOMPARE(init.read(), QString());
    QCOMPARE(home.readIni(), QByteArray("[Settings]\nA=one\n"));

    // A new component sees what the first one saved.
    Init other = openInit();
    other.setKey(QStringLiteral("a"));
    QCOMPARE(other.read(), QStringLiteral("one"));
}

// The home folder is known only once a TestHome exists, so the rows write <home> and the test puts
// the path in.
void TestInit::pathFollowsXdgRules_data()
{
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("expectedBelowHome");
    QTest::newRow("absolute XDG_CONFIG_HOME") << "<home>/cfg"
                                              << "/cfg/zanfor/ZANFOR.INI";
    // The XDG base directory rules call for relative paths to be ignored, so the default below
    // .config applies.
    QTest::newRow("relative XDG_CONFIG_HOME is ignored") << "cfg"
                                                         << "/.config/zanfor/ZANFOR.INI";
    QTest::newRow("unset") << ""
                           << "/.config/zanfor/ZANFOR.INI";
}

void TestInit::pathFollowsXdgRules()
{
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expectedBelowHome);
    TestHome home;
    if (xdgConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", QString(xdgConfigHome).replace("<home>", home.path()).toLocal8Bit());
    QCOMPARE(openInit().filePath(), home.path() + expectedBelowHome);
}

void TestInit::firstWriteCreatesPrivateFolder()
{
    TestHome home;
    // rmdir takes only an empty folder, and its result does not matter: with .config gone, the
    // save has to create both levels of the path.
    QDir(home.path()).rmdir(QStringLiteral(".config"));
    Init init = openInit();
    QVERIFY(saveKey(init, "A", "1").ok);
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(home.configFolder()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
}

void TestInit::saveKeepsWhatAnotherProgramChanged()
{
    TestHome home;
    home.writeIni("[Settings]\nA=1\nB=2\n");
    Init init = openInit();
    init.setKey(u"A");
    QCOMPARE(init.read(), QStringLiteral("1"));

    // The file changes after init has read it. The save must put its one key into the file as it
    // is now, or B and [Added] would be lost.
    home.writeIni("[Settings]\nA=1\nB=changed elsewhere\n[Added]\nX=1\n");
    QVERIFY(saveKey(init, "A", "ours").ok);
    QCOMPARE(home.readIni(), QByteArray("[Settings]\nA=ours\nB=changed elsewhere\n[Added]\nX=1\n"));
    init.setKey(u"B");
    QCOMPARE(init.read(), QStringLiteral("changed elsewhere"));
}

void TestInit::symbolicLinkTargetIsUpdated()
{
    TestHome home;
    const QString target = home.path() + "/real.ini";
    QFile::remove(target);
    QVERIFY(QDir().mkpath(home.configFolder()));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nA=1\n");
    file.close();
    // A rename onto the link's own path would turn the link into a plain file and leave the target
    // old, so both link and target are checked below.
    QVERIFY(QFile::link(target, home.iniPath()));

    Init init = openInit();
    QVERIFY(saveKey(init, "A", "2").ok);
    QVERIFY(QFileInfo(home.iniPath()).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Settings]\nA=2\n"));
}

void TestInit::permissionsAreKept()
{
    TestHome home;
    home.writeIni("[Settings]\n");
    QVERIFY(chmod(QFile::encodeName(home.iniPath()).constData(), 0640) == 0);
    Init init = openInit();
    QVERIFY(saveKey(init, "A", "1").ok);
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(home.iniPath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0640u);

    // A new file gets the user's umask.
    QFile::remove(home.iniPath());
    // A new file starts from 0666, and a umask of 027 takes away group write and all rights of
    // others: 0640. The umask holds for the whole process, so it is put back.
    const mode_t old = umask(027);
    QVERIFY(saveKey(init, "A", "1").ok);
    umask(old);
    QCOMPARE(stat(QFile::encodeName(home.iniPath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0640u);
}

void TestInit::failedSaveReportsAndKeepsOldFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "readonly"
                                    << "Permission denied";
    QTest::newRow("folder is a file") << "notdir"
                                      << "Not a directory";
    QTest::newRow("injected write failure") << "inject"
                                            << "No space left on device";
}

void TestInit::failedSaveReportsAndKeepsOldFile()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    TestHome home;
    const QByteArray old = "[Settings]\nA=old\n";
    home.writeIni(old);
    Init init = openInit();
    if (cause == "readonly") {
        // Checked by the mode bit as well, so it holds for root too.
        QVERIFY(chmod(QFile::encodeName(home.iniPath()).constData(), 0444) == 0);
    } else if (cause == "notdir") {
        // The INI file itself becomes the configuration folder, so the path of the save runs
        // through a plain file and the system answers ENOTDIR.
        qputenv("XDG_CONFIG_HOME", (home.iniPath()).toLocal8Bit());
    } else {
        // The function returns the error to inject, or 0 to go on. This one fails after the
        // temporary file is written but before the rename.
        mDoubles->failFileReplacement([](FileReplacementStage stage) {
            return stage == FileReplacementStage::TemporaryWritten ? ENOSPC : 0;
        });
    }
    const Outcome outcome = saveKey(init, "A", "new");
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    QVERIFY2(outcome.reason.contains(init.filePath()), qPrintable(outcome.reason));
    QCOMPARE(home.readIni(), old);
    // A failed save must also take its temporary file away, so nothing but the INI file may
    // remain.
    QCOMPARE(home.configFolderEntries(), QStringList{"ZANFOR.INI"});
    init.setKey(u"A");
    QCOMPARE(init.read(), cause == "notdir" ? QString() : QStringLiteral("old"));
}

void TestInit::readOnlyFolderFails()
{
    // Root may create files in a read-only folder: as root, the save runs as another user.
    TestHome home;
    home.writeIni("[Settings]\nA=old\n");
    std::optional<unsigned> user;
    if (runningAsRoot()) {
        // The child runs as this user, who must own the tree: then the folder's mode, not a
        // foreign owner, is what stops the save.
        giveTreeTo(home.path(), kOtherUser);
        user = kOtherUser;
    }
    QVERIFY(chmod(QFile::encodeName(home.configFolder()).constData(), 0500) == 0);
    const std::optional<QByteArray> reason = runInChild(
        [] {
            Init init = openInit();
            return saveKey(init, "A", "new").reason.toUtf8();
        },
        10000, user);
    // Comes before the checks because a failing QVERIFY leaves the function at once, and files in
    // a folder without write permission cannot be deleted by an ordinary user.
    chmod(QFile::encodeName(home.configFolder()).constData(), 0700);
    QVERIFY(reason);
    QVERIFY2(reason->contains("Permission denied"), reason->constData());
    QCOMPARE(home.readIni(), QByteArray("[Settings]\nA=old\n"));
}

void TestInit::fullDiskFails()
{
    // A file-size limit stands in for a full disk; it binds root too. The save runs in
    // a child so that the limit does not outlive the test.
    TestHome home;
    const QByteArray old = "[Settings]\nA=old\n";
    home.writeIni(old);
    // SIGXFSZ keeps its default handling here: the save itself must not let it end the program.
    const pid_t child = fork();
    if (child == 0) {
        // Both limits are 64 bytes. The old file has 17 and fits, while a value of 1000 characters
        // goes past the limit and the write fails with EFBIG.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        Init init = openInit();
        const Outcome outcome = saveKey(init, "A", QString(1000, u'x'));
        // The exit status carries the result, as a check failing in the child would not reach the
        // parent. _exit() also skips the exit handlers copied from the parent.
        _exit(!outcome.ok && outcome.reason.contains("File too large") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(home.readIni(), old);
    QCOMPARE(home.configFolderEntries(), QStringList{"ZANFOR.INI"});
}

void TestInit::lockHeldElsewhereFailsAfterFiveSeconds()
{
    TestHome home;
    const QByteArray old = "[Settings]\nA=old\n";
    home.writeIni(old);
    // The holder sends one byte once it has the lock, so the save below cannot start too early and
    // get through.
    int ready[2];
    QVERIFY(pipe(ready) == 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // The lock is on the folder, not on the INI file, which a save replaces with a new one.
        const int folder = open(QFile::encodeName(home.configFolder()).constData(), O_RDONLY | O_DIRECTORY);
        flock(folder, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
    Init init = openInit();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = saveKey(init, "A", "new");
    const qint64 waited = clock.elapsed();
    // Ends the holder before any check can leave the function; otherwise it would sleep on in
    // pause() and keep the lock.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, init.filePath() + ": Another program is saving the settings; try again.");
    QVERIFY2(waited >= 4900 && waited < 6000, qPrintable(QString::number(waited)));
    QCOMPARE(home.readIni(), old);
}

void TestInit::rootSaveKeepsTheOwner()
{
    if (!runningAsRoot())
        QSKIP("only root can save a file another user owns and give it back to them");
    TestHome home;
    home.writeIni("[Settings]\nA=old\n");
    const QByteArray path = QFile::encodeName(home.iniPath());
    // The group differs from the user number, so mixing up the two would show. A file newly made
    // by root belongs to root, so the save has to hand it back.
    QVERIFY(chown(path.constData(), kOtherUser, kOtherUser + 1) == 0);
    Init init = openInit();
    QVERIFY(saveKey(init, "A", "new").ok);
    struct stat st {};
    QCOMPARE(stat(path.constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(kOtherUser));
    QCOMPARE(st.st_gid, gid_t(kOtherUser + 1));
    QCOMPARE(home.readIni(), QByteArray("[Settings]\nA=new\n"));
}

void TestInit::interruptedSaveLeavesOldOrNewFile_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("expectNew");
    QTest::newRow("killed before the rename") << int(FileReplacement::Stage::TemporaryWritten) << false;
    QTest::newRow("killed after the rename") << int(FileReplacement::Stage::Renamed) << true;
}

void TestInit::interruptedSaveLeavesOldOrNewFile()
{
    QFETCH(int, stage);
    QFETCH(bool, expectNew);
    TestHome home;
    const QByteArray old = "[Settings]\nA=old\n";
    home.writeIni(old);
    const pid_t child = fork();
    if (child == 0) {
        // Set after the fork, the fault exists only in the child, and the parent's save further
        // down runs without it. SIGKILL cannot be caught, so no cleanup code runs.
        mDoubles->failFileReplacement([stage](FileReplacementStage now) {
            if (int(now) == stage)
                raise(SIGKILL);
            return 0;
        });
        Init init = openInit();
        (void)saveKey(init, "A", "new"); // it never comes back: the fault ends the child
        // Reached only if the fault did not strike; the child then exits normally and WIFSIGNALED
        // fails.
        _exit(3);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(home.readIni(), expectNew ? QByteArray("[Settings]\nA=new\n") : old);

    // The next save is not disturbed by what the killed one left, and clears it away.
    Init init = openInit();
    // Saves another key, so A still shows which state the killed save left, and the folder listing
    // shows that its temporary file is gone.
    QVERIFY(saveKey(init, "B", "1").ok);
    QCOMPARE(home.configFolderEntries(), QStringList{"ZANFOR.INI"});
    init.setKey(u"A");
    QCOMPARE(init.read(), expectNew ? QStringLiteral("new") : QStringLiteral("old"));
}

void TestInit::unchangedSaveLeavesFileUntouched()
{
    TestHome home;
    home.writeIni("[Settings]\nA=1\n");
    // The time would give away a rewrite in place and the inode a replacement, so together they
    // show that an empty save writes nothing.
    const QDateTime before = QFileInfo(home.iniPath()).fileTime(QFileDevice::FileModificationTime);
    const ino_t inode = inodeOf(home.iniPath());
    Init init = openInit();
    QVERIFY(init.beginSave().ok);
    QVERIFY(init.commitSave().ok);
    QCOMPARE(inodeOf(home.iniPath()), inode);
    QCOMPARE(QFileInfo(home.iniPath()).fileTime(QFileDevice::FileModificationTime), before);
}

QTEST_GUILESS_MAIN(TestInit)
#include "tst_init.moc"
