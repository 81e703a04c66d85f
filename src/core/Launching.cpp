/*
 * Starts a program through the shell in the context of the run's asker and turns the 16-bit result
 * into the end of the launcher. Both launch functions hand the result to finishLaunch, which
 * either goes through the error report or ends the program at once, so EndProgram is reached once
 * on each path.
 */
#include "core/Launching.h"

#include "core/Cycle.h"
#include "platform/base/Base.h"
#include "platform/desktop/Desktop.h"
#include "platform/launch/Launch.h"
#include "store/LaunchList.h"

namespace {

constexpr int kShowNormal = 1;

void finishLaunch(const Cycle &cycle, quint16 result)
{
    // 31 is still a failure and 32 a success. The report ends the program itself, so without the
    // return EndProgram would run twice.
    if (result < 32) {
        ReportLaunchError(cycle, result);
        return;
    }
    EndProgram();
}

} // namespace

QString launchErrorLine(quint16 code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Insufficient system memory or corrupt program file.");
    case 2:
        return QStringLiteral("File not found.");
    case 3:
        return QStringLiteral("Invalid path.");
    case 5:
        return QStringLiteral("Sharing or protection error.");
    case 6:
        return QStringLiteral("Separate data segments are required for each task.");
    case 8:
        return QStringLiteral("Insuffiecient memory or resources to run program.");
    case 11:
        return QStringLiteral("Invalid program file.");
    case 14:
        return QStringLiteral("Unknown program file type.");
    case 16:
        return QStringLiteral("Data segment error on loading second instance.");
    default:
        // A code with no text of its own keeps its number: 31 gives "Undefined Error 31".
        return QStringLiteral("Undefined Error ") + QString::number(code);
    }
}

void ReportLaunchError(const Cycle &cycle, quint16 code)
{
    // A broken install is said as such, not as a missing file association; a helper
    // stopped for taking too long says so below the old line.
    const QString failure = desktopOpenFailure();
    QString line = launchErrorLine(code);
    if (!failure.isEmpty())
        line = code == ShellCode::componentMissing
                   ? QStringLiteral("The component that opens documents is missing: ") + failure
                   : line + cycle.gCRLF + failure;
    MsgBox(QStringLiteral("Couldn't launch application...") + cycle.gCRLF + line, MB_OK_EXCLAMATION,
           gMsgTitle);
    EndProgram();
}

void LaunchSelectedItem(Cycle &cycle, quintptr ownerWindow, const LaunchList &list, int index)
{
    // The index goes to the list as it came, so the caller has to pass that of an existing item.
    const LaunchItem &item = list.at(index);
    finishLaunch(cycle, ShellExecute(ownerWindow, QStringLiteral("Open"), item.program, QString(),
                                     item.directory, kShowNormal, cycle.asker));
}

// The flag decides, not the text: when it is set, even an empty gTaskManager is returned as it
// stands.
QString taskManagerProgram(const Cycle &cycle)
{
    // Looked for only when asked: a start reads no folder of applications.
    return cycle.gTaskManagerGiven ? cycle.gTaskManager : desktopTaskManager(cycle.asker.environment);
}

void LaunchTaskManager(Cycle &cycle, quintptr ownerWindow)
{
    finishLaunch(cycle, ShellExecute(ownerWindow, QStringLiteral("Open"), taskManagerProgram(cycle),
                                     QString(), QString(), kShowNormal, cycle.asker));
}
