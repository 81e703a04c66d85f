#include "app/ShowHandshake.h"

#include "platform/ipc/Ipc.h"
#include "show/ShowProtocol.h"

#include <QPointer>

#include <cerrno>

namespace {

// Whether anything has come from the client since its request: its giving up, or the
// end of the connection. Its connection never blocks.
bool clientHasGivenUp(int connection)
{
    char byte;
    const qsizetype n = receiveLocal(connection, &byte, 1);
    return !(n < 0 && errno == EAGAIN);
}

} // namespace

ShowHandshake::ShowHandshake(UniqueDescriptor connection, ProcessContext &&asker, const HoldAnswer &hold,
                             Serve serve, QObject *parent)
    : QObject(parent), mConnection(std::move(connection)), mAsker(std::move(asker)), mServe(std::move(serve))
{
    if (hold)
        hold(this, [self = QPointer<ShowHandshake>(this)] {
            if (self)
                self->answer();
        });
    else
        answer();
}

ShowHandshake::~ShowHandshake() = default;

void ShowHandshake::answer()
{
    // Answered first, looked at after: a client that gives up once its budget is spent
    // says so before it looks for the answer once more (see ShowProtocol.h).
    const bool answered = sendAllLocal(mConnection.get(), ZANFOR_SHOW_READY, ZANFOR_SHOW_ANSWER_MS);
    finish(answered && !clientHasGivenUp(mConnection.get()));
}

void ShowHandshake::finish(bool serve)
{
    UniqueDescriptor connection = std::move(mConnection);
    deleteLater();
    const Serve then = mServe; // what it runs may outlive a nested event loop
    if (serve)
        then(std::move(connection), std::move(mAsker));
}
