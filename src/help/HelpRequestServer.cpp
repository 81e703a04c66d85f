#include "help/HelpRequestServer.h"

#include "platform/LocalSocket.h"

HelpRequestServer::HelpRequestServer(RequestLimits limits, QObject *parent) : QObject(parent), mLimits(limits)
{
}

HelpRequestServer::~HelpRequestServer() = default;

bool HelpRequestServer::listen(const QString &path)
{
    const int listening = listenLocalSocket(path);
    if (listening < 0)
        return false;
    mConnections = std::make_unique<RequestConnections<HelpRequestReader>>(
        listening, localSocketName(path), mLimits, [this](int connection, HelpRequest &&request) {
            closeLocalSocket(connection);
            Q_EMIT requestReceived(request);
        });
    return true;
}
