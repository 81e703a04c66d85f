/*
 * Listens on a local socket and emits a signal for each completed request; until listen()
 * succeeds, openConnections() gives 0.
 */
#include "help/HelpRequestServer.h"

#include "platform/ipc/Ipc.h"

HelpRequestServer::HelpRequestServer(RequestLimits limits, QObject *parent) : QObject(parent), mLimits(limits)
{
}

HelpRequestServer::~HelpRequestServer() = default;

Outcome HelpRequestServer::listen(const QString &path)
{
    Opened listening = listenLocalSocket(path);
    if (!listening)
        return listening.outcome;
    mConnections = std::make_unique<RequestConnections<HelpRequestReader>>(
        listening.fd.release(), localSocketName(path), mLimits,
        [this](UniqueDescriptor connection, HelpRequest &&request) {
            // Done before the emit, because directly connected slots run inside it.
            connection.reset(); // nothing is answered
            Q_EMIT requestReceived(request);
        });
    return Outcome::success();
}
