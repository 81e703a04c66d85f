#include "app/ShowHandshake.h"

#include "platform/LocalSocket.h"
#include "show/ShowProtocol.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

namespace {

constexpr QByteArrayView kGo = ZANFOR_SHOW_GO;

} // namespace

ShowHandshake::ShowHandshake(int connection, ProcessContext &&asker, int answerDelayMs, Serve serve,
                             QObject *parent)
    : QObject(parent), mConnection(connection), mAsker(std::move(asker)), mServe(std::move(serve))
{
    mDeadline = new QTimer(this);
    mDeadline->setSingleShot(true);
    connect(mDeadline, &QTimer::timeout, this, [this] { finish(false); });
    if (answerDelayMs > 0)
        QTimer::singleShot(answerDelayMs, this, &ShowHandshake::answer);
    else
        answer();
}

ShowHandshake::~ShowHandshake() { closeLocalSocket(mConnection); }

void ShowHandshake::answer()
{
    if (!sendAllLocal(mConnection, ZANFOR_SHOW_READY, ZANFOR_SHOW_GO_MS)) {
        finish(false);
        return;
    }
    mNotifier = new QSocketNotifier(mConnection, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &ShowHandshake::readReply);
    mDeadline->start(ZANFOR_SHOW_GO_MS);
}

void ShowHandshake::readReply()
{
    char buffer[8];
    for (;;) {
        const qsizetype n = receiveLocal(mConnection, buffer, qsizetype(kGo.size() - mReply.size()));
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
    const int connection = std::exchange(mConnection, -1);
    deleteLater();
    const Serve serve = mServe; // what it runs may outlive a nested event loop
    if (go)
        serve(connection, std::move(mAsker));
    else
        closeLocalSocket(connection);
}
