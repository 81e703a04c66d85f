/*
 * Watches the socket's folder and, at a change there, compares the device and inode now found at
 * the path with those given at the start. The first difference switches the notifier off and emits
 * lost(), so it comes at most once.
 */
#include "platform/ipc/SocketFileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

SocketFileWatch::SocketFileWatch(LocalSocketName name, QObject *parent)
    : QObject(parent), mName(std::move(name))
{
    mInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mInotify < 0)
        return;
    // A watch on the file itself would follow its inode and miss another file created under the
    // name.
    const QByteArray folder = QFile::encodeName(QFileInfo(mName.path).path());
    if (inotify_add_watch(mInotify, folder.constData(),
                          IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF |
                              IN_MOVE_SELF) < 0) {
        (void)close(mInotify); // nothing was read from it
        mInotify = -1;
        return;
    }
    mNotifier = new QSocketNotifier(mInotify, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &SocketFileWatch::check);
}

SocketFileWatch::~SocketFileWatch()
{
    // Goes before the descriptor it listens on is closed.
    delete mNotifier;
    if (mInotify >= 0)
        (void)close(mInotify); // nothing is lost with a watch
}

void SocketFileWatch::check()
{
    // Which name changed matters little: the file is looked at again.
    alignas(inotify_event) char events[4096];
    while (read(mInotify, events, sizeof events) > 0) {
    }
    const LocalSocketName now = localSocketName(mName.path);
    if (now.device == mName.device && now.inode == mName.inode)
        return;
    mNotifier->setEnabled(false);
    Q_EMIT lost();
}
