// zanfor-help: shows a topic of a Zanfor help file. One viewer serves the user: a
// later request goes to the running viewer, which shows it and comes to the front.
#include "help/HelpRequest.h"
#include "help/HelpRequestServer.h"
#include "help/HelpWindow.h"
#include "help/ViewerOptions.h"

#include "Version.h"
#include "platform/display/Display.h"
#include "platform/ipc/Ipc.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Hands the request to a running viewer of this user; false when there is none, or
// when whoever listens there is someone else, who is told nothing.
bool forwardToRunningViewer(const QString &socketPath, const HelpRequest &request)
{
    const Opened socket = connectLocalSocket(socketPath, 500);
    if (!socket)
        return false;
    return isOwnUserPeer(socket.fd.get()) && sendAllLocal(socket.fd.get(), request.encode(), 2000);
}

// A compositor brings a window that is shown already forward only with a token it
// gave for the user's input; without one, or on X, the window asks as it can.
void comeForward(QWidget &window, const QByteArray &activationToken)
{
    window.showNormal();
    window.raise();
    if (activationToken.isEmpty() ||
        activateWindowWithToken(window.windowHandle(), activationToken) != TokenActivation::Requested)
        window.activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    // A launcher that starts the viewer itself gives its token in the environment. It
    // goes with a request to a running viewer; and it is taken out while this process
    // has one thread, before the toolkit would spend it, stale, on a later activation.
    const QByteArray startToken = qgetenv("XDG_ACTIVATION_TOKEN");
    forgetStartActivationToken();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ViewerOptions options = parseViewerOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(viewerUsage()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zanfor-help %s\n", kZanforVersion);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "zanfor-help: %s\n%s", qPrintable(options.error), qPrintable(viewerUsage()));
        return 2;
    }
    // A window title is one line of a few words; a longer one is cut so that the
    // request always fits what a running viewer takes.
    options.request.title.truncate(1024);
    if (options.request.activationToken.isEmpty())
        options.request.activationToken = startToken;

    // The toolkit gets only what is left once our own options are taken.
    std::vector<QByteArray> toolkitArguments{QByteArray(argv[0])};
    for (const QString &argument : options.toolkit)
        toolkitArguments.push_back(argument.toLocal8Bit());
    std::vector<char *> toolkitArgv;
    for (QByteArray &argument : toolkitArguments)
        toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(toolkitArguments.size());
    // --check only reads the file and shows nothing: it needs no display.
    if (options.check && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    endQuietlyWithoutDisplay("zanfor-help");
    QApplication app(toolkitArgc, toolkitArgv.data());
    displayReached();
    QApplication::setApplicationName(QStringLiteral("zanfor-help"));
    // Known to the desktop by its own name (a window rule for the launcher is not one
    // for help), as its X class already is.
    QApplication::setDesktopFileName(QStringLiteral("zanfor-help"));

    if (options.check) {
        HelpWindow window(QCoreApplication::applicationDirPath());
        window.showRequest(options.request);
        if (window.hasTopic()) {
            std::printf("%s\n", qPrintable(window.topicTitle->text()));
            return 0;
        }
        std::fprintf(stderr, "zanfor-help: %s: %s\n", qPrintable(window.topicTitle->text()),
                     qPrintable(window.text->toPlainText()));
        return 1;
    }

    const QString socketPath = helpSocketPath();
    if (!socketPath.isEmpty() && forwardToRunningViewer(socketPath, options.request))
        return 0;

    HelpWindow window(QCoreApplication::applicationDirPath());
    window.showRequest(options.request);
    window.show();

    HelpRequestServer server;
    if (const Outcome listening = socketPath.isEmpty() ? Outcome::success() : server.listen(socketPath);
        !listening)
        std::fprintf(stderr, "zanfor-help: cannot take requests at %s: %s\n", qPrintable(socketPath),
                     qPrintable(listening.reason));
    QObject::connect(&server, &HelpRequestServer::requestReceived, &window,
                     [&window](const HelpRequest &next) {
                         window.showRequest(next);
                         comeForward(window, next.activationToken);
                     });
    return app.exec();
}
