#pragma once

#include "platform/base/Base.h"
#include "platform/launch/Launch.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

/// The resident's half of the hand-over of one request: it answers that it will
/// serve, and only when the client still waits and says so in time is the request
/// handed on; otherwise the connection is closed and nothing is shown, since that
/// client has started a launcher of its own.
class ShowHandshake final : public QObject {
    Q_OBJECT
public:
    using Serve = std::function<void(UniqueDescriptor connection, ProcessContext &&asker)>;

    /// Takes over connection. answerDelayMs holds the answer back (for tests that make
    /// it cross the client's deadline).
    ShowHandshake(UniqueDescriptor connection, ProcessContext &&asker, int answerDelayMs, Serve serve,
                  QObject *parent);
    ~ShowHandshake() override;

private:
    void answer();
    void readReply();
    void finish(bool go);

    UniqueDescriptor mConnection;
    ProcessContext mAsker;
    Serve mServe;
    QByteArray mReply;
    QSocketNotifier *mNotifier = nullptr;
    QTimer *mDeadline = nullptr;
};
