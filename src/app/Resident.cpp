#include "app/Resident.h"

#include "app/ShowHandshake.h"
#include "core/Cycle.h"
#include "platform/base/Base.h"
#include "platform/display/Display.h"
#include "platform/ipc/Ipc.h"
#include "platform/launch/Launch.h"
#include "ui/ADD.h"
#include "ui/MAIN.h"
#include "ui/WindowActivation.h"

#include <QApplication>
#include <QDialog>
#include <QOpenGLContext>
#include <QPixmapCache>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>

namespace {

bool underWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QByteArray ownDisplay()
{
    return displayIdentity(underWayland(), [](QByteArrayView name) { return qgetenv(name.toByteArray()); });
}

QByteArray askerDisplay(const ProcessContext &asker)
{
    return displayIdentity(underWayland(), [&asker](QByteArrayView name) { return variableOf(asker, name); });
}

// What goes on the window rather than to the programs the launcher starts.
struct Activation {
    QByteArray startupId;
    QByteArray token;
};

Activation takeActivation(ProcessContext &asker)
{
    Activation activation;
    if (asker.environment) {
        activation.startupId = takeEnvironmentEntry(*asker.environment, "DESKTOP_STARTUP_ID");
        activation.token = takeEnvironmentEntry(*asker.environment, "XDG_ACTIVATION_TOKEN");
    }
    return activation;
}

// Every window of an ending cycle goes out of sight, and each modal dialog (a message
// box, the file dialog, the editor, Configure) closes unanswered, innermost first, so
// that the loop each runs returns as soon as control is back in it.
void closeCycleWindows()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (int guard = 0; guard < windows.size(); ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->hide();
    }
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->hide();
}

// The asker's connection closes with the answer.
void replyStatus(UniqueDescriptor client, int status)
{
    (void)sendAllLocal(client.get(), ZANFOR_SHOW_STATUS + QByteArray::number(status) + '\n', 1000);
}

} // namespace

QString residentSocketPath()
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/" ZANFOR_RESIDENT_SOCKET);
}

Opened Resident::listenResident(const QString &path) { return listenLocalSocket(path); }

std::vector<int> Resident::greetWaitingAskers(int listening)
{
    std::vector<int> greeted;
    for (;;) {
        Opened accepted = acceptOwnUserConnection(listening);
        if (!accepted)
            return greeted; // none left, or none to be had now: the rest wait in the backlog
        if (sendAllLocal(accepted.fd.get(), ZANFOR_SHOW_STARTING, 100))
            greeted.push_back(accepted.fd.release());
    }
}

void Resident::adopt(const std::vector<int> &connections)
{
    for (const int connection : connections)
        mConnections.adopt(UniqueDescriptor(connection));
}

Resident::Resident(int listening, const QString &path, Options options, SettingsReadAhead settings)
    : mOptions(options), mDisplay(ownDisplay()),
      mConnections(listening, options.keepSocketFile ? LocalSocketName{} : localSocketName(path),
                   options.limits, [this](UniqueDescriptor client, ProcessContext &&asker) {
                       takeRequest(std::move(client), std::move(asker));
                   })
{
    connect(new SocketFileWatch(localSocketName(path), this), &SocketFileWatch::lost, this, [this] {
        mUnreachable = true;
        if (!mCycle)
            Q_EMIT unreachable();
    });
    reapChildrenAutomatically();
    setProgramEnd([this] { endCycle(); });
    mSettings.useReadAhead(std::move(settings));
    prepareWindow();
    prepareShowAhead(mWindow.get());
    // The toolkit's Wayland client loads its buffer integration (EGL and the graphics
    // driver, some 35 ms) the first time a window with a frame is shown, which would
    // make the first launcher the slowest. Asking whether threaded OpenGL is there
    // makes it load now, while nobody waits.
    if (underWayland())
        (void)QOpenGLContext::supportsThreadedOpenGL();
}

Resident::~Resident()
{
    setProgramEnd({});
    frmAdd::unload();
    mWindow.reset();
}

bool Resident::cycleOpen() const { return mCycle && !mCycle->ending; }

void Resident::prepareWindow()
{
    if (mWindow && !mWindow->laidOutForScreen())
        mWindow.reset();
    if (mWindow)
        return;
    mWindow = std::make_unique<frmMain>(frmMain::Prepared{});
    // Its native window too, so that showing it is only the mapping, and the list as
    // last read, laid out, so that an unchanged file costs the cycle nothing.
    (void)mWindow->winId();
    mSettings.prefill(mWindow->launchList());
    mWindow->layOutListAhead();
}

void Resident::keepWindow()
{
    // The launcher goes back to what a new one would be, but for what a new one would
    // make again just as it is: its native window, its backing store, the shaped text
    // and the list's rows when they are still the file's.
    mWindow->endCycle();
    if (mWindow->listAsLoaded() && mSettings.keepPrefilled(mWindow->launchList()))
        return;
    mWindow->launchList().clear();
    mSettings.prefill(mWindow->launchList());
    mWindow->layOutListAhead();
}

void Resident::takeRequest(UniqueDescriptor client, ProcessContext &&asker)
{
    // A launcher on another screen than the asker's would be seen by no one: that
    // asker is better served by a fresh start of its own.
    if (askerDisplay(asker) != mDisplay || mDisplay.isEmpty())
        return;
    if (!mCycle)
        askServerTimeAhead(mWindow.get()); // answered while the asker is
    new ShowHandshake(
        std::move(client), std::move(asker), mOptions.holdAnswer,
        [this](UniqueDescriptor connection, ProcessContext &&context) {
            serve(std::move(connection), std::move(context));
        },
        this);
}

void Resident::serve(UniqueDescriptor client, ProcessContext &&asker)
{
    if (mCycle && mCycle->ending) {
        mWaiting.emplace_back(std::move(client), std::move(asker));
        return;
    }
    if (cycleOpen()) {
        // One launcher at a time: the open one comes to the front instead.
        bringOpenLauncherForward(std::move(asker));
        replyStatus(std::move(client), 0);
        return;
    }
    beginCycle(std::move(client), std::move(asker));
}

void Resident::bringOpenLauncherForward(ProcessContext &&asker)
{
    const Activation activation = takeActivation(asker);
    QWidget *front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mWindow.get();
    bringBackAsStartedProgram(front, activation.startupId, activation.token);
}

void Resident::beginCycle(UniqueDescriptor client, ProcessContext &&asker)
{
    mClient = std::move(client);
    // An asker that goes (killed, or its terminal closed) takes its launcher with it,
    // as a fresh zanfor's window goes with its process.
    mClientWatch = new QSocketNotifier(mClient.get(), QSocketNotifier::Read, this);
    connect(mClientWatch, &QSocketNotifier::activated, this, &Resident::watchAsker);
    const Activation activation = takeActivation(asker);
    mCycle = std::make_unique<Cycle>();
    mCycle->asker = std::move(asker);
    mCycleLoopLevel = QThread::currentThread()->loopLevel();
    prepareWindow();
    frmMain *window = mWindow.get();
    window->Form_Load(*mCycle, mSettings);
    if (!cycleOpen())
        return; // ended while the settings message was up
    showAsStartedProgram(window, activation.startupId, activation.token);
}

void Resident::watchAsker()
{
    char buffer[64];
    for (;;) {
        const qsizetype n = receiveLocal(mClient.get(), buffer, sizeof buffer);
        // Its giving up, sent as the answer crossed it: it has seen the answer since,
        // and waits for the status.
        if (n > 0)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        endCycle(); // it has gone
        return;
    }
}

void Resident::endCycle()
{
    if (!cycleOpen())
        return;
    // Called from anywhere: a key of the launcher, or the asker's going noticed inside
    // the loop of a message box over the editor over Configure. Nothing is deleted
    // here, where a caller on the stack may still use it.
    mCycle->ending = true;
    closeCycleWindows();
    mClientWatch->setEnabled(false);
    mClientWatch->deleteLater();
    mClientWatch = nullptr;
    replyStatus(std::move(mClient), 0);
    QTimer::singleShot(0, this, &Resident::finishCycle);
}

void Resident::finishCycle()
{
    if (QThread::currentThread()->loopLevel() > mCycleLoopLevel) {
        // A dialog's loop is still returning: after it.
        QTimer::singleShot(1, this, &Resident::finishCycle);
        return;
    }
    // What the code after a closed dialog opened on its way back closes too.
    closeCycleWindows();
    // Every other window of the cycle goes, as the process would with them, and then
    // what the asker handed over.
    frmAdd::unload();
    keepWindow();
    // The style caches what it draws under keys of each window's own palettes: those
    // of the dialogs the cycle made, which no later window has, would fill the cache to
    // its limit.
    QPixmapCache::clear();
    mCycle.reset();
    if (mUnreachable) {
        Q_EMIT unreachable();
        return;
    }
    prepareWindow();
    prepareShowAhead(mWindow.get());
    Q_EMIT cycleEnded();
    std::vector<std::pair<UniqueDescriptor, ProcessContext>> waiting = std::exchange(mWaiting, {});
    for (auto &[client, asker] : waiting)
        serve(std::move(client), std::move(asker));
}
