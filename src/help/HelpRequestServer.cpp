#include "help/HelpRequestServer.h"

#include "platform/LocalSocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>

struct HelpRequestServer::Connection {
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QTimer *deadline = nullptr;
    HelpRequestReader reader;

    explicit Connection(qsizetype maxBytes) : reader(maxBytes) {}
};

HelpRequestServer::HelpRequestServer(Limits limits, QObject *parent) : QObject(parent), mLimits(limits) {}

HelpRequestServer::~HelpRequestServer()
{
    while (!mConnections.empty())
        drop(mConnections.back().get());
    if (mListening < 0)
        return;
    // The name goes with us, unless another viewer has taken it meanwhile.
    removeLocalSocketName(mName);
    closeLocalSocket(mListening);
}

bool HelpRequestServer::listen(const QString &path)
{
    mListening = listenLocalSocket(path);
    if (mListening < 0)
        return false;
    mName = localSocketName(path);
    mNotifier = new QSocketNotifier(mListening, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &HelpRequestServer::acceptPending);
    return true;
}

void HelpRequestServer::acceptPending()
{
    for (;;) {
        const int fd = acceptLocalConnection(mListening);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (isResourceShortage(errno)) {
                // The connection waits in the backlog; the socket stays open.
                mNotifier->setEnabled(false);
                QTimer::singleShot(mLimits.retryMs, this, [this] {
                    mNotifier->setEnabled(true);
                    acceptPending();
                });
            }
            return;
        }
        if (!isOwnUserPeer(fd)) {
            closeLocalSocket(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>(mLimits.maxBytes);
        Connection *c = connection.get();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(c); });
        c->deadline = new QTimer(this);
        c->deadline->setSingleShot(true);
        connect(c->deadline, &QTimer::timeout, this, [this, c] { drop(c); });
        c->deadline->start(mLimits.deadlineMs);
        mConnections.push_back(std::move(connection));
    }
}

void HelpRequestServer::readFrom(Connection *connection)
{
    char buffer[4096];
    for (;;) {
        const qsizetype n = receiveLocal(connection->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) { // closed before the request was complete, or failed
            drop(connection);
            return;
        }
        const HelpRequestReader::State state = connection->reader.add(QByteArrayView(buffer, n));
        if (state == HelpRequestReader::State::Incomplete)
            continue;
        const std::optional<HelpRequest> request = connection->reader.request();
        drop(connection);
        if (request)
            Q_EMIT requestReceived(*request);
        return;
    }
}

void HelpRequestServer::drop(Connection *connection)
{
    const auto it = std::find_if(mConnections.begin(), mConnections.end(),
                                 [connection](const auto &c) { return c.get() == connection; });
    if (it == mConnections.end())
        return;
    // Deleted later: this may run inside one of their own signals.
    connection->notifier->setEnabled(false);
    connection->notifier->deleteLater();
    connection->deadline->stop();
    connection->deadline->deleteLater();
    closeLocalSocket(connection->fd);
    mConnections.erase(it);
}
