/*
 * Launches programs, documents and desktop entries through ShellExecute and checks both the code
 * returned and what the started program saw. That program is a probe, which writes its arguments,
 * directory, descriptors, signals and limits to the file named in ZANFOR_PROBE_OUT. The tests
 * share that one report path, so it is removed before each row and again between two launches in
 * one test. Changes to the environment are put back before the checks, because a failed check
 * returns at once. The last tests put broken helpers and viewers in place and compare the messages
 * given.
 */
#include "platform/desktop/TaskManagerEntry.h"
#include "platform/launch/DesktopOpen.h"
#include "platform/launch/HelpViewer.h"
#include "platform/launch/ProcessContext.h"
#include "platform/launch/ShellCodes.h"
#include "platform/launch/ShellExecute.h"

#include "support/Doubles.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The C library expects programs to declare this themselves; the tests copy it to build an asker's
// environment.
extern char **environ;

namespace {

const QString kProbe = QStringLiteral(ZANFOR_PROBE);

// A default ProcessContext stands for a launch with nothing special about the asker, so tests name
// one only when the asker matters.
quint16 start(const QString &file, const QString &directory = QString(), const ProcessContext &asker = {})
{
    return ShellExecute(0, QStringLiteral("Open"), file, QString(), directory, 1, asker);
}

// Without permissions given, the file keeps the mode it was created with. A failed check here
// leaves only this function: the test is marked as failed, but its caller goes on.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// This thread without the privilege to raise hard limits, as a user's resident is
// (the tests run as root); the forks it makes inherit that until they exec.
class WithoutRaisingLimits final {
public:
    WithoutRaisingLimits()
    {
        // Version 3 describes the capabilities in two 32-bit words per set, hence the arrays of
        // two. The header's process id stays zero, which means the calling thread.
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        (void)syscall(SYS_capget, &mHeader, mOwn);
        __user_cap_data_struct lowered[2] = {mOwn[0], mOwn[1]};
        // Only the effective bit is cleared. The capability stays in the permitted set, which is
        // what lets the destructor raise it again.
        lowered[CAP_TO_INDEX(CAP_SYS_RESOURCE)].effective &= ~CAP_TO_MASK(CAP_SYS_RESOURCE);
        (void)syscall(SYS_capset, &mHeader, lowered);
    }
    ~WithoutRaisingLimits() { (void)syscall(SYS_capset, &mHeader, mOwn); }
    WithoutRaisingLimits(const WithoutRaisingLimits &) = delete;
    WithoutRaisingLimits &operator=(const WithoutRaisingLimits &) = delete;

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mOwn[2]{};
};

// A folder whose files the system refuses to run whatever their mode: a tmpfs mounted
// noexec, which root may make (the tests run as root) and which holds for root too.
class NoexecFolder final {
public:
    NoexecFolder()
    {
        // The mount covers the temporary folder, so path() leads into the tmpfs for as long as it
        // is mounted.
        if (mount("tmpfs", QFile::encodeName(mFolder.path()).constData(), "tmpfs",
                  MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=16m,mode=0755") == 0)
            mMounted = true;
        else
            mError = errno;
    }
    // This body runs before mFolder is destroyed, so the mount is gone by the time the folder is
    // removed. Detaching succeeds even if a program started from the mount is still running.
    ~NoexecFolder()
    {
        if (mMounted)
            (void)umount2(QFile::encodeName(mFolder.path()).constData(), MNT_DETACH);
    }
    NoexecFolder(const NoexecFolder &) = delete;
    NoexecFolder &operator=(const NoexecFolder &) = delete;
    bool mounted() const { return mMounted; }
    // Means something only when mounted() is false; otherwise no error was stored.
    QString why() const { return QString::fromLocal8Bit(strerror(mError)); }
    QString path() const { return mFolder.path(); }

private:
    QTemporaryDir mFolder;
    bool mMounted = false;
    int mError = 0;
};

} // namespace

class TestShellExecute : public QObject {
    Q_OBJECT
private:
    TestHome mHome;
    // Where the probe writes its report. Whether the file exists is the sign that the probe ran,
    // so a stale one would satisfy the next wait.
    QString mReport;

    // The probe's report, once it has written it.
    QMap<QString, QStringList> waitForReport()
    {
        QElapsedTimer clock;
        clock.start();
        // After ten seconds without a report the map comes back empty, and the caller's comparison
        // of a field then fails instead of the test hanging.
        while (!QFile::exists(mReport) && clock.elapsed() < 10000)
            QTest::qWait(10);
        QMap<QString, QStringList> fields;
        QFile file(mReport);
        if (!file.open(QIODevice::ReadOnly))
            return fields;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Signal lines are split at the colon and the others at the equals sign, so "nofile
            // limits=256:1024" keeps the colon in its value. Lines with no separator, or with
            // nothing before it, are skipped.
            const qsizetype colon = line.indexOf(line.startsWith("Sig") ? ':' : '=');
            // Values of a repeated name are collected in order, which is how several "arg" lines
            // become a list of arguments.
            if (colon > 0)
                fields[QString::fromUtf8(line.left(colon))]
                    << QString::fromUtf8(line.mid(colon + 1)).trimmed();
        }
        return fields;
    }

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each data row, not just once for each test function.
    void init() { QFile::remove(mReport); }
    void programStartsAloneInItsDirectory();
    void noShellParsesTheName();
    void resultCodes_data();
    void resultCodes();
    void documentOpensInDefaultApplication();
    void refusedProgramIsProtectionError_data();
    void refusedProgramIsProtectionError();
    void askersDesktopOpensTheDocument_data();
    void askersDesktopOpensTheDocument();
    void loopingApplicationFoldersStartInTime_data();
    void loopingApplicationFoldersStartInTime();
    void askersLimitsHeldToOurHardLimit_data();
    void askersLimitsHeldToOurHardLimit();
    void desktopEntryRunsItsExecLine_data();
    void desktopEntryRunsItsExecLine();
    void errnoMapsToNearestCode_data();
    void errnoMapsToNearestCode();
    void desktopHelperFailureIsSaid_data();
    void desktopHelperFailureIsSaid();
    void helpThatCannotStartIsSaid_data();
    void helpThatCannotStartIsSaid();
};

void TestShellExecute::initTestCase()
{
    mReport = mHome.path() + "/report";
    // Started programs inherit this variable, so the probe learns where to report without an
    // argument that would change what the tests measure.
    qputenv("ZANFOR_PROBE_OUT", mReport.toLocal8Bit());
    // The desktop associations of this test alone: one handler, for plain text.
    const QString apps = mHome.path() + "/.local/share/applications";
    QVERIFY(QDir().mkpath(apps));
    qputenv("XDG_DATA_HOME", (mHome.path() + "/.local/share").toLocal8Bit());
    // The first folder does not exist. The system's own stays in the list, since the shared MIME
    // database is normally found there.
    qputenv("XDG_DATA_DIRS", (mHome.path() + "/nothing:/usr/share").toLocal8Bit());
    writeFile(apps + "/zanfor-probe.desktop", "[Desktop Entry]\nType=Application\nName=Probe\nExec=" +
                                                  kProbe.toUtf8() + " %f\nMimeType=text/plain;\n");
    QVERIFY(QDir().mkpath(mHome.path() + "/.config"));
    // Shell scripts get the probe as their default too. A refused script that was wrongly treated
    // as a document would therefore open and return a success code instead of 5.
    writeFile(mHome.path() + "/.config/mimeapps.list",
              "[Default Applications]\ntext/plain=zanfor-probe.desktop\n"
              "application/x-shellscript=zanfor-probe.desktop\n");
}

void TestShellExecute::programStartsAloneInItsDirectory()
{
    // What Zanfor holds must not reach the program: an inheritable descriptor, a
    // blocked signal and an ignored one.
    const int leaked = open("/dev/null", O_RDONLY);
    // A blocked signal and an ignored one both survive exec, so the program would inherit them
    // unless the launch resets them.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigprocmask(SIG_BLOCK, &block, nullptr);
    signal(SIGUSR2, SIG_IGN);

    const quint16 result = start(kProbe, mHome.path());

    // This process is put back in order before the first check, since a failed check returns at
    // once and would leave the signals altered for later tests.
    sigprocmask(SIG_UNBLOCK, &block, nullptr);
    signal(SIGUSR2, SIG_DFL);
    close(leaked);
    // Codes from 32 up mean that the launch succeeded; smaller ones are errors.
    QVERIFY(result >= 32);
    const auto report = waitForReport();
    QCOMPARE(report.value("cwd"), QStringList{mHome.path()});
    QCOMPARE(report.value("args"), QStringList{"0"});
    QCOMPARE(report.value("own session"), QStringList{"yes"});
    QCOMPARE(report.value("fds"), QStringList{"0,1,2"});
    // The masks are hexadecimal with one bit for each signal, so all zeros means that nothing is
    // blocked or ignored.
    QCOMPARE(report.value("SigBlk"), QStringList{"0000000000000000"});
    QCOMPARE(report.value("SigIgn"), QStringList{"0000000000000000"});
}

void TestShellExecute::noShellParsesTheName()
{
    const QString folder = mHome.path() + "/odd";
    QVERIFY(QDir().mkpath(folder));
    // Spaces, both kinds of quotes, a separator, two command substitutions and an ampersand: a
    // shell given this name would split it or run touch. The file "pwned" would then appear in the
    // launch folder or in the test's own directory, and both are checked.
    const QString name = folder + "/we ird \"q\" 'q' ;$(touch pwned) `touch pwned` &";
    QVERIFY(QFile::copy(kProbe, name));
    QVERIFY(start(name, folder) >= 32);
    QCOMPARE(waitForReport().value("args"), QStringList{"0"});
    QVERIFY(!QFile::exists(folder + "/pwned"));
    QVERIFY(!QFile::exists("pwned"));

    // Relative to the working directory, and on PATH, the same.
    QFile::remove(mReport);
    // The name is resolved against the directory passed in, not against the test's current one,
    // which does not hold the file.
    QVERIFY(start("./" + QFileInfo(name).fileName(), folder) >= 32);
    QCOMPARE(waitForReport().value("cwd"), QStringList{folder});
    QFile::remove(mReport);
    const QByteArray path = qgetenv("PATH");
    // A name without a slash is searched for on PATH. The folder goes in front and the old value
    // is kept behind it, then restored before the check.
    qputenv("PATH", folder.toLocal8Bit() + ":" + path);
    const quint16 fromPath = start(QFileInfo(name).fileName());
    qputenv("PATH", path);
    QVERIFY(fromPath >= 32);
    QCOMPARE(waitForReport().value("args"), QStringList{"0"});
    QVERIFY(!QFile::exists(folder + "/pwned"));
}

void TestShellExecute::resultCodes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing file") << "<home>/no such program"
                                  << "" << 2;
    QTest::newRow("empty file name") << ""
                                     << "" << 2;
    QTest::newRow("not on PATH") << "zanfor-no-such-program"
                                 << "" << 2;
    // The whole string is taken as one file name and no such file exists, so the answer is 2
    // although /bin/true itself may be there.
    QTest::newRow("arguments are part of the name") << "/bin/true --version"
                                                    << "" << 2;
    QTest::newRow("missing working directory") << ZANFOR_PROBE << "<home>/no such folder" << 3;
    QTest::newRow("working directory is a file") << ZANFOR_PROBE << "<home>/report.txt" << 3;
    // Here report.txt is a file used as a folder, which counts as a bad path and gives 3. A name
    // missing from a folder that exists gives 2, as in the first row.
    QTest::newRow("missing folder on the way") << "<home>/report.txt/x"
                                               << "" << 3;
    QTest::newRow("executable but no program") << "<home>/garbage"
                                               << "" << 11;
    // The file exists but is not executable, so it is treated as a document, and no application is
    // associated with its type.
    QTest::newRow("document of no associated type") << "<home>/data.zanfor-unknown"
                                                    << "" << 14;
}

void TestShellExecute::resultCodes()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(int, expected);
    writeFile(mHome.path() + "/garbage", QByteArray("\x01\x02\x03 not a program\n"), kExecutable);
    writeFile(mHome.path() + "/report.txt", "x");
    // The length is given because the data begins with a zero byte; without it the array would end
    // there and the file would be empty.
    writeFile(mHome.path() + "/data.zanfor-unknown", QByteArray("\x00\x01\x02\xff\xfe", 5));
    file.replace("<home>", mHome.path());
    directory.replace("<home>", mHome.path());
    QCOMPARE(int(start(file, directory)), expected);
}

void TestShellExecute::documentOpensInDefaultApplication()
{
    const QString folder = mHome.path() + "/docs";
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/notes.txt", "hello\n");
    // The directory passed differs from the document's folder, so the report can tell which of the
    // two the application was started in.
    QVERIFY(start(folder + "/notes.txt", mHome.path()) >= 32);
    const auto report = waitForReport();
    QCOMPARE(report.value("arg"), QStringList{folder + "/notes.txt"});
    QCOMPARE(report.value("cwd"), QStringList{mHome.path()});
    QCOMPARE(report.value("own session"), QStringList{"yes"});
    QCOMPARE(report.value("fds"), QStringList{"0,1,2"});
}

void TestShellExecute::refusedProgramIsProtectionError_data()
{
    QTest::addColumn<QString>("file"); // <noexec>: the folder mounted noexec, <home>: an ordinary one
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("opened"); // what the probe, set for text and scripts, is given
    QTest::newRow("program on a noexec mount") << "<noexec>/program" << 5 << "";
    QTest::newRow("script on a noexec mount, its type has an application") << "<noexec>/run.sh" << 5 << "";
    // The script itself lies on an ordinary file system. The kernel refuses it because the
    // interpreter named in its first line is on the noexec mount.
    QTest::newRow("script whose interpreter is on a noexec mount") << "<home>/interpreted" << 5 << "";
    // Not marked executable, it is a document there as anywhere.
    QTest::newRow("document on a noexec mount")
        << "<noexec>/notes.txt" << int(ShellCode::started) << "<noexec>/notes.txt";
    // A mount that shows every file executable (FAT, NTFS) holds documents all the same.
    QTest::newRow("document marked executable on a noexec mount")
        << "<noexec>/marked.txt" << int(ShellCode::started) << "<noexec>/marked.txt";
}

void TestShellExecute::refusedProgramIsProtectionError()
{
    QFETCH(QString, file);
    QFETCH(int, expected);
    QFETCH(QString, opened);
    // Each row mounts a folder of its own, which is unmounted when the function returns, also
    // after a failed check.
    const NoexecFolder noexec;
    QVERIFY2(noexec.mounted(), qPrintable("mount -t tmpfs -o noexec: " + noexec.why()));
    // Everyone may read and execute these files, so a refusal can come only from the mount and not
    // from the file's mode.
    constexpr QFile::Permissions kEveryone =
        kExecutable | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::copy(kProbe, noexec.path() + "/program"));
    QVERIFY(QFile::setPermissions(noexec.path() + "/program", kEveryone));
    writeFile(noexec.path() + "/run.sh", "#!/bin/sh\necho run\n", kEveryone);
    writeFile(noexec.path() + "/notes.txt", "hello\n");
    writeFile(noexec.path() + "/marked.txt", "hello\n", kEveryone);
    // The probe's copy on the mount serves as interpreter: the first line becomes "#!", the
    // mount's path and "/program".
    writeFile(mHome.path() + "/interpreted", "#!" + QFile::encodeName(noexec.path()) + "/program\n",
              kEveryone);
    for (QString *text : {&file, &opened}) {
        text->replace("<noexec>", noexec.path());
        text->replace("<home>", mHome.path());
    }

    QCOMPARE(int(start(file, mHome.path())), expected);
    // Rows that expect a refusal leave this text empty and are judged by the code alone.
    if (!opened.isEmpty())
        QCOMPARE(waitForReport().value("arg"), QStringList{opened});
}

void TestShellExecute::askersDesktopOpensTheDocument_data()
{
    // Where the asker's default for text names its own application: the asker's
    // configuration, or its data folder's applications folder.
    QTest::addColumn<QString>("mimeapps"); // below the asker's folder
    QTest::newRow("asker's mimeapps.list") << "config/mimeapps.list";
    QTest::newRow("asker's data folder's mimeapps.list") << "data/applications/mimeapps.list";
}

void TestShellExecute::askersDesktopOpensTheDocument()
{
    QFETCH(QString, mimeapps);
    QTemporaryDir asker;
    QVERIFY(QDir().mkpath(asker.path() + "/data/applications"));
    QVERIFY(QDir().mkpath(asker.path() + "/config"));
    // The entry runs the probe through env, which sets a mark. The report then shows which of two
    // applications, both of them the probe, was chosen.
    writeFile(asker.path() + "/data/applications/asker-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Asker's editor\nExec=env ZANFOR_PROBE_MARK=asker " +
                  kProbe.toUtf8() + " %f\nMimeType=text/plain;\n");
    writeFile(asker.path() + '/' + mimeapps, "[Default Applications]\ntext/plain=asker-editor.desktop\n");
    const QString document = mHome.path() + "/notes.txt";
    writeFile(document, "hello\n");

    // This process's own desktop opens it first, as a resident's first launch would.
    QVERIFY(start(document) >= 32);
    // A missing field reads as an empty list: this process's own entry sets no mark.
    QCOMPARE(waitForReport().value("mark"), QStringList());
    // Without this the wait after the second launch would find the first report and return at
    // once.
    QFile::remove(mReport);

    ProcessContext context;
    QList<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry)
        environment << QByteArray(*entry);
    (void)takeEnvironmentEntry(environment, "XDG_DATA_HOME");
    (void)takeEnvironmentEntry(environment, "XDG_CONFIG_HOME");
    // The previous entries are taken out before these are added, so the new values do not compete
    // with older ones of the same name.
    environment << "XDG_DATA_HOME=" + QFile::encodeName(asker.path() + "/data")
                << "XDG_CONFIG_HOME=" + QFile::encodeName(asker.path() + "/config");
    context.environment = environment;
    // The current directory is noted and put back after the launch, so nothing the launch does to
    // it reaches later tests that use relative names.
    const QString folder = QDir::currentPath();
    const quint16 result = start(document, QString(), context);
    QDir::setCurrent(folder);
    QVERIFY(result >= 32);
    const auto report = waitForReport();
    QCOMPARE(report.value("mark"), QStringList{"asker"});
    QCOMPARE(report.value("arg"), QStringList{document});
}

void TestShellExecute::loopingApplicationFoldersStartInTime_data()
{
    QTest::addColumn<QString>("what"); // a desktop entry, a document, Task Manager's default
    QTest::addColumn<bool>("askers");  // the loop in the asker's data folder, else in ours
    QTest::addColumn<QString>("mark"); // the application that must start
    // Five kinds of launch for each of the two owners make ten rows.
    for (const bool askers : {false, true}) {
        const char *whose = askers ? ", asker's" : ", own";
        QTest::newRow(QByteArray("desktop entry") + whose) << "entry" << askers << "item";
        QTest::newRow(QByteArray("document") + whose) << "document" << askers << "editor";
        QTest::newRow(QByteArray("task manager") + whose) << "task manager" << askers << "monitor";
        QTest::newRow(QByteArray("task manager through a link") + whose)
            << "task manager through a link" << askers << "monitor";
        QTest::newRow(QByteArray("desktop entry, the loop 20 folders down") + whose)
            << "entry, deep loop" << askers << "item";
    }
}

void TestShellExecute::loopingApplicationFoldersStartInTime()
{
    QFETCH(QString, what);
    QFETCH(bool, askers);
    QFETCH(QString, mark);
    // Links to "." and ".." in the applications folder; the monitor in it, or reached
    // only through a link to a folder beside it;
    QTemporaryDir fixture;
    const QString data = fixture.path() + "/data";
    const QString apps = data + "/applications";
    QVERIFY(QDir().mkpath(apps));
    QVERIFY(QDir().mkpath(data + "/linked"));
    // and a tree deeper than any walk needs to go, where the loop may be instead.
    QVERIFY(QDir().mkpath(apps + QString("/deep").repeated(40)));
    // For the deep case the links go 20 folders down, halfway along the chain of 40. A walk has to
    // cope with a loop that it meets late as well as one at the top.
    const QString loop = what.endsWith("deep loop") ? apps + QString("/deep").repeated(20) : apps;
    // Each link leads back to a folder that contains the links again, so
    // self/self/up/applications/self is a valid path. A walk that follows links without
    // remembering where it has been would multiply such paths at every level.
    QVERIFY(QFile::link(".", loop + "/self"));
    QVERIFY(QFile::link("..", loop + "/up"));
    QVERIFY(QFile::link("../linked", apps + "/linked"));
    // Each entry's name is also its mark, so the report can be compared directly with the
    // application the row expects.
    const auto entry = [&](const QString &path, const QByteArray &name, const QByteArray &lines) {
        writeFile(path, "[Desktop Entry]\nType=Application\nName=" + name +
                            "\nExec=env ZANFOR_PROBE_MARK=" + name + ' ' + kProbe.toUtf8() + " %f\n" + lines);
    };
    entry(apps + "/loop-editor.desktop", "editor", "MimeType=text/plain;\n");
    writeFile(apps + "/mimeapps.list", "[Default Applications]\ntext/plain=loop-editor.desktop\n");
    // Only the plain "task manager" row has the monitor in the applications folder itself. In the
    // link row it can be reached just through "linked", so a walk that ignored links to avoid
    // loops would miss it.
    const QString monitor = (what == "task manager" ? apps : data + "/linked") + "/monitor.desktop";
    entry(monitor, "monitor", "Categories=System;Monitor;\n");
    entry(fixture.path() + "/item.desktop", "item", "");
    writeFile(fixture.path() + "/notes.txt", "hello\n");

    // A temporary folder of this case's own, to see that the helper leaves nothing.
    const QString temporary = fixture.path() + "/tmp";
    QVERIFY(QDir().mkpath(temporary));
    // Both values are saved before either branch changes them. TMPDIR may be unset, which a null
    // array records, and restoring it as an empty string would not be the same.
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    const QByteArray ownTemporary = qgetenv("TMPDIR");
    const QString folder = QDir::currentPath();
    ProcessContext context;
    // With an asker, the looping folder is named only in the asker's environment and this process
    // keeps its own. Otherwise the context stays empty and this process's variables are changed.
    if (askers) {
        QList<QByteArray> environment;
        for (char **variable = environ; *variable; ++variable)
            environment << QByteArray(*variable);
        (void)takeEnvironmentEntry(environment, "XDG_DATA_HOME");
        (void)takeEnvironmentEntry(environment, "TMPDIR");
        environment << "XDG_DATA_HOME=" + QFile::encodeName(data) << "TMPDIR=" + QFile::encodeName(temporary);
        context.environment = environment;
    } else {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }
    // The clock starts before the Task Manager look-up, so the time that takes is limited together
    // with the launch.
    QElapsedTimer clock;
    clock.start();
    QString file = fixture.path() + (what.startsWith("entry") ? "/item.desktop" : "/notes.txt");
    if (what.startsWith("task manager"))
        file = desktopTaskManager(context.environment);
    const quint16 result = start(file, QString(), context);
    // Read before waiting for the report, so the time the probe needs to start and write is left
    // out.
    const qint64 elapsed = clock.elapsed();
    QDir::setCurrent(folder);
    qputenv("XDG_DATA_HOME", ownData);
    if (ownTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", ownTemporary);

    const auto report = waitForReport();
    // The path found keeps the link's name. For the monitor behind the link it is
    // applications/linked/monitor.desktop, not the file's real place in the folder beside it.
    if (what.startsWith("task manager"))
        QCOMPARE(file, what == "task manager" ? monitor : apps + "/linked/monitor.desktop");
    QCOMPARE(int(result), int(ShellCode::started));
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QCOMPARE(report.value("mark"), QStringList{mark});
    // The application has the data folder it was meant to have, not a stand-in, and
    // nothing is left behind.
    QCOMPARE(report.value("data home"), QStringList{data});
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestShellExecute::askersLimitsHeldToOurHardLimit_data()
{
    QTest::addColumn<QString>("name"); // as the probe reports it
    QTest::addColumn<int>("resource");
    QTest::addColumn<quint64>("ownHard"); // this process's soft and hard limit
    QTest::addColumn<quint64>("askedSoft");
    QTest::addColumn<quint64>("askedHard");
    QTest::addColumn<QString>("expected");
    // A resident started under "ulimit -n 1024", an asker with soft 256 and a higher
    // hard limit; core dumps turned off by an asker whose hard limit is none.
    QTest::newRow("files, asker's hard above ours")
        << "nofile" << int(RLIMIT_NOFILE) << quint64(1024) << quint64(256) << quint64(524288) << "256:1024";
    QTest::newRow("core, asker's hard above ours")
        << "core" << int(RLIMIT_CORE) << quint64(1000) << quint64(0) << quint64(RLIM_INFINITY) << "0:1000";
    // The soft limit is cut as well as the hard one: 2048 and 4096 against our 1024 both end at
    // 1024.
    QTest::newRow("both above ours") << "nofile" << int(RLIMIT_NOFILE) << quint64(1024) << quint64(2048)
                                     << quint64(4096) << "1024:1024";
    // An asker's lower hard limit is taken as it is: 100 and 200 fit under 1024 and arrive
    // unchanged.
    QTest::newRow("asker's hard below ours")
        << "nofile" << int(RLIMIT_NOFILE) << quint64(1024) << quint64(100) << quint64(200) << "100:200";
    QTest::newRow("core, asker's hard below ours")
        << "core" << int(RLIMIT_CORE) << quint64(1000) << quint64(0) << quint64(10) << "0:10";
}

void TestShellExecute::askersLimitsHeldToOurHardLimit()
{
    QFETCH(QString, name);
    QFETCH(int, resource);
    QFETCH(quint64, ownHard);
    QFETCH(quint64, askedSoft);
    QFETCH(quint64, askedHard);
    QFETCH(QString, expected);
    // A hard limit once lowered cannot be raised again without the privilege: the
    // lowered process is a child of this test, and it starts the probe.
    const pid_t child = fork();
    // The child leaves through _exit on every path. A normal return would run the rest of the
    // tests a second time, and an ordinary exit could run clean-up that belongs to the parent.
    // Status 1 means the limit could not be set, 2 that the launch failed.
    if (child == 0) {
        // The privilege goes before the limit is lowered. Lowering needs none, but with it the
        // launch could raise the hard limit again and the test would prove nothing.
        const WithoutRaisingLimits unprivileged;
        const rlimit own{rlim_t(ownHard), rlim_t(ownHard)};
        if (setrlimit(static_cast<__rlimit_resource>(resource), &own) != 0)
            _exit(1);
        ProcessContext asker;
        asker.limits = {{resource, askedSoft, askedHard}};
        _exit(start(kProbe, mHome.path(), asker) >= 32 ? 0 : 2);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The raw wait status is zero only for a normal exit with code 0. A failed launch, exit code
    // 2, would show as 512, and death by a signal as another nonzero value.
    QCOMPARE(status, 0);
    QCOMPARE(waitForReport().value(name + " limits"), QStringList{expected});
}

void TestShellExecute::desktopEntryRunsItsExecLine_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expectedCwd");
    QTest::newRow("item's working directory") << "<home>"
                                              << "<home>";
    // The entry written below has Path=/tmp, which counts only when the caller passes no
    // directory. In the row above, the caller's directory wins over it.
    QTest::newRow("entry's Path when the item gives none") << ""
                                                           << "/tmp";
}

void TestShellExecute::desktopEntryRunsItsExecLine()
{
    QFETCH(QString, directory);
    QFETCH(QString, expectedCwd);
    directory.replace("<home>", mHome.path());
    expectedCwd.replace("<home>", mHome.path());
    // The space in the file's name checks that the entry's own path is handled whole.
    const QString entry = mHome.path() + "/probe entry.desktop";
    // Executable or not, an entry is launched, never opened as text.
    writeFile(entry,
              "[Desktop Entry]\nType=Application\nName=Probe\nPath=/tmp\nExec=\"" + kProbe.toUtf8() +
                  "\" \"one quoted; $(argument)\" %U\n",
              kExecutable);
    QVERIFY(start(entry, directory) >= 32);
    const auto report = waitForReport();
    // The quoted part of the Exec line arrives as one argument, its semicolon and command
    // substitution untouched. With no files to pass on, %U adds nothing, not even an empty
    // argument.
    QCOMPARE(report.value("arg"), QStringList{"one quoted; $(argument)"});
    QCOMPARE(report.value("cwd"), QStringList{expectedCwd});
}

void TestShellExecute::errnoMapsToNearestCode_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    // Several errors share a code: 3 covers paths that cannot be followed, 5 refusals and 8 a lack
    // of resources. The system's text for the error names the row.
    for (const auto &[error, code] : std::initializer_list<std::pair<int, int>>{{ENOENT, 2},
                                                                                {ENOTDIR, 3},
                                                                                {ELOOP, 3},
                                                                                {ENAMETOOLONG, 3},
                                                                                {EACCES, 5},
                                                                                {EPERM, 5},
                                                                                {ETXTBSY, 5},
                                                                                {ENOEXEC, 11},
                                                                                {ENOMEM, 8},
                                                                                {EAGAIN, 8},
                                                                                {E2BIG, 8},
                                                                                {EMFILE, 8},
                                                                                {ENFILE, 8}})
        QTest::newRow(strerror(error)) << error << code;
}

void TestShellExecute::errnoMapsToNearestCode()
{
    QFETCH(int, error);
    QFETCH(int, code);
    QCOMPARE(int(shellCodeForErrno(error)), code);
}

void TestShellExecute::desktopHelperFailureIsSaid_data()
{
    QTest::addColumn<QByteArray>("helper"); // what stands as zanfor-open; empty: nothing
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason"); // after "<helper's path>: "; %1 the path opened
    QTest::newRow("missing") << QByteArray() << true << int(ShellCode::componentMissing)
                             << "No such file or directory";
    // The literal is split because "E" is a hexadecimal digit and would otherwise be read as part
    // of the \x7f escape. The bytes begin like an ELF program but are not one, so the system
    // refuses to run them.
    QTest::newRow("not a program") << QByteArray("\x7f"
                                                 "ELF broken")
                                   << true << int(ShellCode::componentMissing) << "Exec format error";
    // The content would run as a script; only the missing execute permission stops it.
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << false << int(ShellCode::componentMissing)
                                    << "Permission denied";
    QTest::newRow("ends without a report")
        << QByteArray("#!/bin/sh\nexit 3\n") << true << int(ShellCode::componentMissing)
        << "ended without saying whether it opened %1 (exit status 3).";
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << true
                             << int(ShellCode::componentMissing)
                             << "ended without saying whether it opened %1 (ended by signal 11).";
    // With exec, sleep takes over the shell's process, so stopping the helper stops the sleep as
    // well and leaves no child behind.
    QTest::newRow("never ends") << QByteArray("#!/bin/sh\nexec sleep 60\n") << true
                                << int(ShellCode::stoppedTooSlow)
                                << "did not finish opening %1 within 0.5 seconds and was stopped.";
}

void TestShellExecute::desktopHelperFailureIsSaid()
{
    QFETCH(QByteArray, helper);
    QFETCH(bool, executable);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.path() + "/zanfor-open";
    if (!helper.isEmpty())
        writeFile(path, helper, executable ? kExecutable : QFile::ReadOwner | QFile::WriteOwner);
    const QString opened = mHome.path() + "/notes.txt";
    const QString expected = path + ": " + reason.arg(opened);

    // The first folder does not exist, so the search has to go on to the second. When the helper
    // is missing there too, the result still names the path in that last folder, so the message
    // can say where it was expected.
    const DesktopOpenHelper found = findDesktopOpenHelper({folder.path() + "/none", folder.path()});
    QCOMPARE(found.program, QFile::encodeName(path));
    // A missing helper is already reported by the search, so there is nothing to launch in that
    // row.
    if (helper.isEmpty()) {
        QCOMPARE(found.failure, expected);
        return;
    }
    QCOMPARE(found.failure, QString());
    const ProcessContext own;
    AskerLaunch launch = prepareAskerLaunch(own);
    QElapsedTimer clock;
    clock.start();
    // The limit of 500 milliseconds is the "0.5 seconds" in the message of the row that never
    // ends.
    const DesktopOpenResult result = openThroughHelper(found.program, opened, QString(), launch, 500);
    QCOMPARE(int(result.code), code);
    QCOMPARE(result.failure, expected);
    // A generous bound, far below the 60 seconds the sleeping helper would take, shows that the
    // wait was cut short without depending on a fast machine.
    QVERIFY(clock.elapsed() < 5000);
}

void TestShellExecute::helpThatCannotStartIsSaid_data()
{
    QTest::addColumn<QByteArray>("viewer"); // on PATH as zanfor-help; empty: none
    QTest::addColumn<QString>("box");
    // The expected box is written as its text, a number and its title with bars between them.
    QTest::newRow("not installed") << QByteArray()
                                   << "Help cannot be shown: the help viewer, zanfor-help, is not installed "
                                      "beside Zanfor or on PATH.|16|Zanfor Help";
    QTest::newRow("not startable") << QByteArray("\x7f"
                                                 "ELF broken")
                                   << "Help cannot be shown: %1/zanfor-help cannot be started: Exec format "
                                      "error.|16|Zanfor Help";
}

void TestShellExecute::helpThatCannotStartIsSaid()
{
    QFETCH(QByteArray, viewer);
    QFETCH(QString, box);
    // Nothing named zanfor-help beside this test; PATH holds only what the row says.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + "/zanfor-help"));
    QTemporaryDir bin;
    if (!viewer.isEmpty())
        writeFile(bin.path() + "/zanfor-help", viewer, kExecutable);
    const QByteArray path = qgetenv("PATH");
    // PATH is replaced, not extended, so a viewer installed on this machine cannot be found in
    // place of the row's.
    qputenv("PATH", bin.path().toLocal8Bit());
    Doubles doubles;
    doubles.startRealHelpViewer();
    ShowHelp(QStringLiteral("ZANFOR.HLP"), 0, QStringLiteral("Zanfor Help"), ProcessContext{});
    qputenv("PATH", path);
    // Exactly one box must have been recorded. Where the text has a %1, it is filled with the
    // folder that held the viewer.
    QCOMPARE(doubles.of("box"), QStringList{box.arg(bin.path())});
}

// The tests need an application object without a display: waitForReport waits with the event loop
// running, and the help test asks for the application's folder.
QTEST_GUILESS_MAIN(TestShellExecute)
#include "tst_shellexecute.moc"
