// zanfor-help: shows a topic of a Zanfor help file. One viewer serves the user: a
// later request goes to the running viewer, which shows it and comes to the front.
#include "help/HelpRequest.h"
#include "help/HelpWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>

namespace {

bool forwardToRunningViewer(const QString &socketPath, const HelpRequest &request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(request.encode());
    return socket.waitForBytesWritten(1000);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zanfor-help"));
    QApplication::setDesktopFileName(QStringLiteral("zanfor"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("file"), QStringLiteral("Help file."), QStringLiteral("file"),
                      QStringLiteral("ZANFOR.HLP")});
    parser.addOption({QStringLiteral("context"), QStringLiteral("Topic number; 0 for the contents."),
                      QStringLiteral("number"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("title"), QStringLiteral("Window title."), QStringLiteral("title"),
                      QStringLiteral("Zanfor Help")});
    parser.addOption(
        {QStringLiteral("check"),
         QStringLiteral("Print the title of the topic that would be shown, or the problem, and exit.")});
    parser.process(app);
    const HelpRequest request{parser.value(QStringLiteral("file")),
                              parser.value(QStringLiteral("context")).toInt(),
                              parser.value(QStringLiteral("title"))};

    if (parser.isSet(QStringLiteral("check"))) {
        HelpWindow window(QCoreApplication::applicationDirPath());
        window.showRequest(request);
        std::printf("%s\n", qPrintable(window.topicTitle->text()));
        return window.hasTopic() ? 0 : 1;
    }

    const QString socketPath = helpSocketPath();
    if (!socketPath.isEmpty() && forwardToRunningViewer(socketPath, request))
        return 0;

    HelpWindow window(QCoreApplication::applicationDirPath());
    window.showRequest(request);
    window.show();

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!socketPath.isEmpty()) {
        QLocalServer::removeServer(socketPath); // nobody answered: a stale socket
        server.listen(socketPath);
    }
    QObject::connect(&server, &QLocalServer::newConnection, &window, [&] {
        while (QLocalSocket *client = server.nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QLocalSocket::readyRead, &window, [client, &window] {
                if (!client->canReadLine())
                    return;
                const QByteArray bytes = client->readAll();
                if (bytes.count('\n') < 3)
                    return;
                if (const auto next = HelpRequest::decode(bytes)) {
                    window.showRequest(*next);
                    window.showNormal();
                    window.raise();
                    window.activateWindow();
                }
            });
        }
    });
    return app.exec();
}
