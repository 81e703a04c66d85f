#include "app/ShowHandshake.h"

#include "platform/ipc/Ipc.h"
#include "show/ShowProtocol.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

namespace {

constexpr QByteArrayView kGo = ZANFOR_SHOW_GO;

} // namespace

ShowHandshake::ShowHandshake(UniqueDescriptor connection, ProcessContext &&asker, const HoldAnswer &hold,
                             Serve serve, QObject *parent)
    : QObject(parent), mConnection(std::move(connection)), mAsker(std::move(asker)), mServe(std::move(serve))
{
    mDeadline = new QTimer(this);
    mDeadline->setSingleShot(true);
    connect(mDeadline, &QTimer::timeout, this, [this] { finish(false); });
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
    if (!sendAllLocal(mConnection.get(), ZANFOR_SHOW_READY, ZANFOR_SHOW_GO_MS)) {
        finish(false);
        return;
    }
    mNotifier = new QSocketNotifier(mConnection.get(), QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &ShowHandshake::readReply);
    mDeadline->start(ZANFOR_SHOW_GO_MS);
}

void ShowHandshake::readReply()
{
    char buffer[8];
    for (;;) {
        const qsizetype n = receiveLocal(mConnection.get(), buffer, qsizetype(kGo.size() - mReply.size()));
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) { // the client gave up and went its own way
            finish(false);
            return;
        }
        mReply.append(buffer, n);
        if (!kGo.startsWith(QByteArrayView(mReply))) {
            finish(false);
            return;
        }
        if (mReply.size() == kGo.size()) {
            finish(true);
            return;
        }
    }
}

void ShowHandshake::finish(bool go)
{
    if (mNotifier)
        mNotifier->setEnabled(false);
    mDeadline->stop();
    UniqueDescriptor connection = std::move(mConnection);
    deleteLater();
    const Serve serve = mServe; // what it runs may outlive a nested event loop
    if (go)
        serve(std::move(connection), std::move(mAsker));
}
