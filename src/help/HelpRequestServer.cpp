#include "help/HelpRequestServer.h"

#include "platform/LocalSocket.h"

HelpRequestServer::HelpRequestServer(RequestLimits limits, QObject *parent) : QObject(parent), mLimits(limits)
{
}

HelpRequestServer::~HelpRequestServer() = default;

Outcome HelpRequestServer::listen(const QString &path)
{
    const Opened listening = listenLocalSocket(path);
    if (!listening)
        return listening.outcome;
    mConnections = std::make_unique<RequestConnections<HelpRequestReader>>(
        listening.fd, localSocketName(path), mLimits, [this](int connection, HelpRequest &&request) {
            closeLocalSocket(connection);
            Q_EMIT requestReceived(request);
        });
    return Outcome::success();
}
