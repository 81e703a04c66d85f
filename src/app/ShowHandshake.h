#pragma once

#include "platform/base/Base.h"
#include "platform/launch/Launch.h"

#include <QObject>

#include <functional>

/// The resident's half of the hand-over of one request: it answers that it will
/// serve, and only when the client has not given up by then is the request handed on;
/// otherwise the connection is closed and nothing is shown, since that client starts a
/// launcher of its own.
class ShowHandshake final : public QObject {
    Q_OBJECT
public:
    using Serve = std::function<void(UniqueDescriptor connection, ProcessContext &&asker)>;
    /// Given this hand-over (deleted once it is done) and what sends the answer, which
    /// it calls when it likes: tests put the answer on either side of the client's
    /// deadline with it.
    using HoldAnswer = std::function<void(QObject *handOver, std::function<void()> answer)>;

    /// Takes over connection and answers at once, or through hold when there is one.
    ShowHandshake(UniqueDescriptor connection, ProcessContext &&asker, const HoldAnswer &hold, Serve serve,
                  QObject *parent);
    ~ShowHandshake() override;

private:
    void answer();
    void finish(bool serve);

    UniqueDescriptor mConnection;
    ProcessContext mAsker;
    Serve mServe;
};
