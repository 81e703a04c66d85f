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
#include <QTimer>

QString residentSocketPath()
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/zanfor-resident.socket");
}

int Resident::listenResident(const QString &path) { return listenLocalSocket(path); }

Resident::Resident(int listening, const QString &path, Limits limits)
    : mConnections(listening, localSocketName(path), {limits.maxBytes, limits.deadlineMs, limits.retryMs},
                   [this](int client, const ShowRequest &request) { beginCycle(client, request); })
{
    reapChildrenAutomatically();
    setProgramEnd([this] { endCycle(); });
    prepareWindow();
}

Resident::~Resident()
{
    setProgramEnd({});
    if (mClient >= 0)
        closeLocalSocket(mClient);
}

void Resident::prepareWindow()
{
    if (mWindow)
        return;
    mWindow = std::make_unique<frmMain>(frmMain::Prepared{});
    // Its native window too, so that showing it is only the mapping.
    (void)mWindow->winId();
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
