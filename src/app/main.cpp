#include "ui/MAIN.h"
#include "app/CommandLine.h"
#include "app/Resident.h"
#include "core/Cycle.h"
#include "core/SettingsSnapshot.h"
#include "platform/display/Display.h"
#include "platform/ipc/Ipc.h"
#include "ui/MessageBoxWindow.h"
#include "ui/SystemColours.h"
#include "ui/WindowSetup.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Where zanfor-show finds the resident.
struct ResidentSocket {
    int listening = -1;
    QString path;
    bool passedByServiceManager = false;
    std::vector<int> greeted; ///< askers that wait for it to start
};

// The socket a socket unit passed, or one of its own. Before the toolkit starts, so
// that a second resident ends at once, display or not, and so that the asker whose
// press started it hears at once that it is coming.
std::optional<ResidentSocket> openResidentSocket()
{
    ResidentSocket socket{-1, residentSocketPath(), false, {}};
    if (socket.path.isEmpty()) {
        std::fprintf(stderr, "zanfor: cannot listen for zanfor-show: there is no private runtime folder\n");
        return std::nullopt;
    }
    if (std::optional<Opened> passed = takeActivationSocket(socket.path)) {
        if (!*passed) {
            std::fprintf(stderr,
                         "zanfor: cannot serve zanfor-show with the socket the service manager passed: %s\n",
                         qPrintable(passed->outcome.reason));
            return std::nullopt;
        }
        socket.listening = passed->fd.release();
        socket.passedByServiceManager = true;
        socket.greeted = Resident::greetWaitingAskers(socket.listening);
        return socket;
    }
    Opened listening = Resident::listenResident(socket.path);
    if (listening) {
        socket.listening = listening.fd.release();
        return socket;
    }
    if (listening.outcome.error == EADDRINUSE)
        std::fprintf(stderr, "zanfor: a resident Zanfor is running already (%s)\n", qPrintable(socket.path));
    else
        std::fprintf(stderr, "zanfor: cannot listen for zanfor-show at %s: %s\n", qPrintable(socket.path),
                     qPrintable(listening.outcome.reason));
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLineAnswer answer = answerCommandLine(argc, argv);
    if (answer.exitStatus)
        return *answer.exitStatus;
    std::optional<ResidentSocket> socket;
    if (answer.mode == StartMode::Resident && !(socket = openResidentSocket()))
        return 1;
    // Each press brings the token for its launcher; the one of the resident's own
    // start goes while no other thread runs.
    if (answer.mode == StartMode::Resident)
        forgetStartActivationToken();
    endQuietlyWithoutDisplay("zanfor");
    QApplication app(argc, argv);
    // The list is read while the windows are made, which takes longer. Not before the
    // toolkit is up: it sets the C library's locale, which no other thread may use then.
    SettingsReadAhead settings = SettingsReadAhead::start();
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
        Resident::Options options;
        options.keepSocketFile = socket->passedByServiceManager;
        Resident resident(socket->listening, socket->path, options, std::move(settings));
        resident.adopt(socket->greeted);
        // Replaced or removed: another resident serves now, or none can be reached.
        QObject::connect(&resident, &Resident::unreachable, &app, &QCoreApplication::quit);
        return app.exec();
    }
    // The one cycle of a fresh start: its asker is this process.
    Cycle cycle;
    SettingsSnapshot loaded;
    loaded.useReadAhead(std::move(settings));
    frmMain window{frmMain::Prepared{}};
    window.Form_Load(cycle, loaded);
    window.show();
    return app.exec();
}
