#pragma once

#include "platform/ipc/LocalSocket.h"

#include <QByteArrayView>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/// How much the connections of one listening socket may hold, and for how long.
struct RequestLimits {
    qsizetype maxBytes;      ///< one request
    qsizetype maxTotalBytes; ///< all requests being read at once
    int deadlineMs;          ///< from the connection to its complete request
    int retryMs = 100;       ///< after running out of descriptors
};

/// The connections that a listening socket takes, for requests that a Reader
/// gathers: add(bytes) gives Incomplete, Complete or Refused, and takeRequest() the
/// request once complete. A Reader with addDescriptors(vector&&) also takes the
/// descriptors a client sends; for any other, a connection that sends one is
/// refused. Only processes of this user are read from. A connection is closed when
/// its request is refused, outgrows its limit or the total that all connections may
/// hold, or is not complete by the deadline. When descriptors run out it keeps
/// listening and takes the next connection once one is free. The listening socket,
/// and its name in the file system, go with it.
template <class Reader> class RequestConnections final {
public:
    using Request = typename std::decay_t<decltype(std::declval<Reader &>().takeRequest())>::value_type;
    /// Called with a complete request's connection, which it takes over.
    using Handler = std::function<void(UniqueDescriptor connection, Request &&request)>;

    RequestConnections(int listening, LocalSocketName name, RequestLimits limits, Handler handler)
        : mListening(listening), mName(std::move(name)), mLimits(limits), mHandler(std::move(handler)),
          mNotifier(new QSocketNotifier(listening, QSocketNotifier::Read))
    {
        QObject::connect(mNotifier, &QSocketNotifier::activated, mNotifier, [this] { acceptPending(); });
    }

    ~RequestConnections()
    {
        while (!mConnections.empty())
            drop(mConnections.back().get());
        delete mNotifier;
        // The name goes with us, unless another process has taken it meanwhile.
        removeLocalSocketName(mName);
        closeLocalSocket(mListening);
    }

    RequestConnections(const RequestConnections &) = delete;
    RequestConnections &operator=(const RequestConnections &) = delete;

    /// Reads from a connection of this user that was accepted before us, as from
    /// those it accepts itself.
    void adopt(UniqueDescriptor connection) { watch(std::move(connection)); }

    /// Connections open now, to see that none is left behind.
    std::size_t open() const { return mConnections.size(); }

private:
    struct Connection {
        UniqueDescriptor fd;
        QSocketNotifier *notifier = nullptr;
        QTimer *deadline = nullptr;
        qsizetype received = 0;
        Reader reader;

        explicit Connection(qsizetype maxBytes) : reader(maxBytes) {}
    };

    static constexpr bool kTakesDescriptors =
        requires(Reader reader, std::vector<UniqueDescriptor> descriptors)
    {
        reader.addDescriptors(std::move(descriptors));
    };

    void acceptPending()
    {
        std::vector<Connection *> accepted;
        for (;;) {
            Opened next = acceptOwnUserConnection(mListening);
            if (!next) {
                if (isResourceShortage(next.outcome.error)) {
                    // The connection waits in the backlog; the socket stays open.
                    mNotifier->setEnabled(false);
                    QTimer::singleShot(mLimits.retryMs, mNotifier, [this] {
                        mNotifier->setEnabled(true);
                        acceptPending();
                    });
                }
                break;
            }
            accepted.push_back(watch(std::move(next.fd)));
        }
        // A client writes its request as soon as it connects: read now what is there,
        // not a turn of the event loop later. A request handled may run event loops in
        // which the others go.
        for (Connection *connection : accepted)
            if (isOpen(connection))
                readFrom(connection);
    }

    auto find(const Connection *connection)
    {
        return std::find_if(mConnections.begin(), mConnections.end(),
                            [connection](const auto &c) { return c.get() == connection; });
    }

    bool isOpen(const Connection *connection) { return find(connection) != mConnections.end(); }

    Connection *watch(UniqueDescriptor fd)
    {
        auto connection = std::make_unique<Connection>(mLimits.maxBytes);
        Connection *c = connection.get();
        c->fd = std::move(fd);
        c->notifier = new QSocketNotifier(c->fd.get(), QSocketNotifier::Read);
        QObject::connect(c->notifier, &QSocketNotifier::activated, c->notifier, [this, c] { readFrom(c); });
        c->deadline = new QTimer;
        c->deadline->setSingleShot(true);
        QObject::connect(c->deadline, &QTimer::timeout, c->deadline, [this, c] { drop(c); });
        c->deadline->start(mLimits.deadlineMs);
        mConnections.push_back(std::move(connection));
        return c;
    }

    void readFrom(Connection *connection)
    {
        char buffer[16384];
        for (;;) {
            std::vector<UniqueDescriptor> descriptors;
            const qsizetype n = receiveLocal(connection->fd.get(), buffer, sizeof buffer, descriptors);
            if (n < 0 && errno == EAGAIN)
                return;
            if (n <= 0 || mHeldBytes + n > mLimits.maxTotalBytes) {
                // Closed before the request was complete, failed, or more than all
                // connections together may hold: this one goes, the others stay.
                drop(connection);
                return;
            }
            connection->received += n;
            mHeldBytes += n;
            if (!descriptors.empty() && !takeDescriptors(connection->reader, std::move(descriptors))) {
                drop(connection);
                return;
            }
            if (connection->reader.add(QByteArrayView(buffer, n)) == Reader::State::Incomplete)
                continue;
            auto request = connection->reader.takeRequest();
            // The handler may open windows and run their event loops: the connection
            // is done with first, and its descriptor is the handler's.
            UniqueDescriptor fd = std::move(connection->fd);
            drop(connection);
            if (request)
                mHandler(std::move(fd), std::move(*request));
            return;
        }
    }

    void drop(Connection *connection)
    {
        const auto it = find(connection);
        if (it == mConnections.end())
            return;
        // Deleted later: this may run inside one of their own signals.
        connection->notifier->setEnabled(false);
        connection->notifier->deleteLater();
        connection->deadline->stop();
        connection->deadline->deleteLater();
        mHeldBytes -= connection->received;
        mConnections.erase(it); // and its descriptor is closed
    }

    static bool takeDescriptors(Reader &reader, std::vector<UniqueDescriptor> &&descriptors)
    {
        if constexpr (kTakesDescriptors)
            return reader.addDescriptors(std::move(descriptors));
        else
            return false;
    }

    int mListening;
    LocalSocketName mName;
    RequestLimits mLimits;
    Handler mHandler;
    qsizetype mHeldBytes = 0;
    QSocketNotifier *mNotifier;
    std::vector<std::unique_ptr<Connection>> mConnections;
};
