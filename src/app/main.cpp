#include "ui/MAIN.h"
#include "app/CommandLine.h"
#include "app/Resident.h"
#include "platform/DisplayCheck.h"
#include "ui/MessageBoxWindow.h"
#include "ui/SystemColours.h"
#include "ui/WindowSetup.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Before the toolkit starts, so that a second resident ends at once, display or not.
int listenAsResident(const QString &path)
{
    if (path.isEmpty()) {
        std::fprintf(stderr, "zanfor: cannot listen for zanfor-show: there is no private runtime folder\n");
        return -1;
    }
    const Opened listening = Resident::listenResident(path);
    if (listening)
        return listening.fd;
    if (listening.outcome.error == EADDRINUSE)
        std::fprintf(stderr, "zanfor: a resident Zanfor is running already (%s)\n", qPrintable(path));
    else
        std::fprintf(stderr, "zanfor: cannot listen for zanfor-show at %s: %s\n", qPrintable(path),
                     qPrintable(listening.outcome.reason));
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLineAnswer answer = answerCommandLine(argc, argv);
    if (answer.exitStatus)
        return *answer.exitStatus;
    int listening = -1;
    const QString socketPath = answer.mode == StartMode::Resident ? residentSocketPath() : QString();
    if (answer.mode == StartMode::Resident && (listening = listenAsResident(socketPath)) < 0)
        return 1;
    endQuietlyWithoutDisplay("zanfor");
    QApplication app(argc, argv);
    displayReached();
    QApplication::setApplicationName(QStringLiteral("zanfor"));
    // Its desktop entry's name, which is also its AppStream id.
    QApplication::setDesktopFileName(QStringLiteral("io.github.zanfor.zanfor"));
    QApplication::setWindowIcon(zanforIcon());
    useClassicStyle();
    useMessageBoxWindows();
    if (answer.mode == StartMode::Resident) {
        // Hidden windows are all it has between cycles; it ends only when told to.
        QApplication::setQuitOnLastWindowClosed(false);
        Resident resident(listening, socketPath);
        // Replaced or removed: another resident serves now, or none can be reached.
        QObject::connect(&resident, &Resident::unreachable, &app, &QCoreApplication::quit);
        return app.exec();
    }
    frmMain window;
    window.show();
    return app.exec();
}
