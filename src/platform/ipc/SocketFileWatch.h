#pragma once

#include "platform/ipc/LocalSocket.h"

#include <QObject>

class QSocketNotifier;

/// Tells when the socket file a listener was given is no longer the one it listens
/// at: removed, or replaced by another's. The folder is watched (inotify), so that
/// nothing is polled; a folder that cannot be watched tells nothing.
class SocketFileWatch final : public QObject {
    Q_OBJECT
public:
    explicit SocketFileWatch(LocalSocketName name, QObject *parent = nullptr);
    ~SocketFileWatch() override;

Q_SIGNALS:
    void lost();

private:
    void check();

    LocalSocketName mName;
    int mInotify = -1;
    QSocketNotifier *mNotifier = nullptr;
};
