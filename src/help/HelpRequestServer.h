#pragma once

#include "help/HelpRequest.h"
#include "platform/ipc/Ipc.h"

#include <QObject>

#include <memory>

/// The running viewer's end of the request socket. It answers only processes of its
/// own user, keeps what a connection sent until the request is complete, drops a
/// request that grows past the limit or takes longer than the deadline, and keeps
/// listening when descriptors run out, taking the next connection once one is free.
class HelpRequestServer final : public QObject {
    Q_OBJECT
public:
    static constexpr RequestLimits kLimits{kMaxHelpRequestBytes, 64 * kMaxHelpRequestBytes, 5000};

    explicit HelpRequestServer(QObject *parent = nullptr) : HelpRequestServer(kLimits, parent) {}
    explicit HelpRequestServer(RequestLimits limits, QObject *parent = nullptr);
    ~HelpRequestServer() override;

    /// Fails when it cannot listen there, with the error EADDRINUSE when a viewer of
    /// this user already does.
    Outcome listen(const QString &path);
    /// Connections open now, to see that none is left behind.
    std::size_t openConnections() const { return mConnections ? mConnections->open() : 0; }

Q_SIGNALS:
    void requestReceived(const HelpRequest &request);

private:
    RequestLimits mLimits;
    std::unique_ptr<RequestConnections<HelpRequestReader>> mConnections;
};
