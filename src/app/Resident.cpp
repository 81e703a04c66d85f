#include "app/Resident.h"

#include "app/SharedState.h"
#include "platform/EndProgram.h"
#include "platform/LocalSocket.h"
#include "platform/ProcessContext.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowActivation.h"
#include "ui/ADD.h"
#include "ui/MAIN.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>

QString residentSocketPath()
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/zanfor-resident.socket");
}

struct Resident::Connection {
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QTimer *deadline = nullptr;
    ShowRequestReader reader;

    explicit Connection(qsizetype maxBytes) : reader(maxBytes) {}
};

int Resident::listenResident(const QString &path) { return listenLocalSocket(path); }

Resident::Resident(int listening, QString path, Limits limits)
    : mLimits(limits), mPath(std::move(path)), mListening(listening)
{
    const LocalSocketName name = localSocketName(mPath);
    mDevice = name.device;
    mInode = name.inode;
    reapChildrenAutomatically();
    setProgramEnd([this] { endCycle(); });
    mNotifier = new QSocketNotifier(mListening, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &Resident::acceptPending);
    prepareWindow();
}

Resident::~Resident()
{
    setProgramEnd({});
    while (!mConnections.empty())
        drop(mConnections.back().get());
    if (mClient >= 0)
        closeLocalSocket(mClient);
    removeLocalSocketName({mPath, mDevice, mInode});
    closeLocalSocket(mListening);
}

void Resident::prepareWindow()
{
    if (mWindow)
        return;
    mWindow = std::make_unique<frmMain>(frmMain::Prepared{});
    // Its native window too, so that showing it is only the mapping.
    (void)mWindow->winId();
}

void Resident::acceptPending()
{
    for (;;) {
        const int fd = acceptLocalConnection(mListening);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (isResourceShortage(errno)) {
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

void Resident::readFrom(Connection *connection)
{
    char buffer[16384];
    for (;;) {
        const qsizetype n = receiveLocal(connection->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            drop(connection);
            return;
        }
        const ShowRequestReader::State state = connection->reader.add(QByteArrayView(buffer, n));
        if (state == ShowRequestReader::State::Incomplete)
            continue;
        const std::optional<ShowRequest> request = connection->reader.request();
        // The client's descriptor outlives the connection's reading: it gets the status.
        const int client = connection->fd;
        connection->fd = -1;
        drop(connection);
        if (!request) {
            closeLocalSocket(client);
            return;
        }
        beginCycle(client, *request);
        return;
    }
}

void Resident::drop(Connection *connection)
{
    const auto it = std::find_if(mConnections.begin(), mConnections.end(),
                                 [connection](const auto &c) { return c.get() == connection; });
    if (it == mConnections.end())
        return;
    connection->notifier->setEnabled(false);
    connection->notifier->deleteLater();
    connection->deadline->stop();
    connection->deadline->deleteLater();
    if (connection->fd >= 0)
        closeLocalSocket(connection->fd);
    mConnections.erase(it);
}

void Resident::beginCycle(int client, const ShowRequest &request)
{
    if (!sendAllLocal(client, "shown\n", 1000)) {
        closeLocalSocket(client);
        return;
    }
    if (cycleOpen()) {
        // One launcher at a time: the open one comes to the front instead.
        QWidget *front =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mWindow.get();
        front->raise();
        front->activateWindow();
        (void)sendAllLocal(client, "status 0\n", 1000);
        closeLocalSocket(client);
        return;
    }
    mClient = client;
    QList<QByteArray> environment = request.environment;
    const QByteArray startupId = takeEnvironmentEntry(environment, "DESKTOP_STARTUP_ID");
    takeProcessContext(request.workingDirectory, environment);
    resetSharedState();
    prepareWindow();
    frmMain *window = mWindow.get();
    window->Form_Load();
    if (mWindow.get() != window || !cycleOpen())
        return; // ended while the settings message was up
    showAsStartedProgram(window, startupId);
}

void Resident::endCycle()
{
    if (!cycleOpen())
        return;
    // Every window of the cycle goes, as the process would with them.
    frmAdd::unload();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->hide();
    if (mWindow)
        mWindow.release()->deleteLater();
    (void)sendAllLocal(mClient, "status 0\n", 1000);
    closeLocalSocket(mClient);
    mClient = -1;
    QTimer::singleShot(0, this, [this] {
        prepareWindow();
        Q_EMIT cycleEnded();
    });
}
