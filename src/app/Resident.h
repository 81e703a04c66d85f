#pragma once

#include "app/ShowHandshake.h"
#include "core/SettingsReadAhead.h"
#include "core/SettingsSnapshot.h"
#include "core/ShowRequest.h"
#include "platform/ipc/Ipc.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class frmMain;
class QSocketNotifier;
struct Cycle;

/// Where the resident listens: the user's private runtime folder. Empty when there
/// is none to be had.
QString residentSocketPath();

/// A resident Zanfor: the toolkit stays initialised and a launcher window stays
/// built but hidden, kept from one cycle to the next, and each request of zanfor-show runs one launcher cycle
/// that behaves as a fresh start would, in the asker's process context: a Cycle made for that request, which
/// its windows and the programs they start are given. Only the user's own processes on the resident's own
/// display are answered.
///
/// A cycle ends as a fresh Zanfor's process would (its asker went, or the launcher
/// ended): every dialog of it closes at once, unanswered, so that each modal loop on
/// the stack returns; its windows are deleted only once control is back in the
/// resident's own loop, and only then does the next cycle begin.
class Resident final : public QObject {
    Q_OBJECT
public:
    struct Options {
        RequestLimits limits{kMaxShowRequestBytes, ZANFOR_SHOW_MAX_HELD, 5000};
        /// Holds each answer until the test gives it (see ShowHandshake).
        ShowHandshake::HoldAnswer holdAnswer;
        /// The socket was made by the service manager, which listens there again
        /// after us: its file stays when the resident ends.
        bool keepSocketFile = false;
    };

    /// Takes over a socket listening at path (see listenResident).
    Resident(int listening, const QString &path) : Resident(listening, path, Options{}) {}
    /// settings: the settings file being read ahead, for the window it prepares.
    Resident(int listening, const QString &path, Options options, SettingsReadAhead settings = {});
    ~Resident() override;

    /// Listens at path; fails with the error EADDRINUSE when a resident of this user
    /// is running there already.
    static Opened listenResident(const QString &path);
    /// Takes the connections waiting on listening, from this user's processes, and
    /// tells each that a resident is starting for it, so that it waits for the
    /// answer the toolkit's start longer. For a resident the service manager started
    /// at the first connection, before anything slow.
    static std::vector<int> greetWaitingAskers(int listening);
    /// Serves connections greeted before the resident was made as any other.
    void adopt(const std::vector<int> &connections);

    /// Whether a launcher cycle is open now (begun, and not ending).
    bool cycleOpen() const;

Q_SIGNALS:
    /// A cycle has ended and the next window is ready (for tests).
    void cycleEnded();
    /// The socket file is no longer this resident's, so no asker can reach it: it has
    /// done its work (after any open cycle) and the program may end.
    void unreachable();

private:
    void takeRequest(UniqueDescriptor client, ProcessContext &&asker);
    void serve(UniqueDescriptor client, ProcessContext &&asker);
    void beginCycle(UniqueDescriptor client, ProcessContext &&asker);
    void bringOpenLauncherForward(ProcessContext &&asker);
    void watchAsker();
    void endCycle();
    void finishCycle();
    void prepareWindow();
    void keepWindow();

    Options mOptions;
    QByteArray mDisplay;
    RequestConnections<ShowRequestReader> mConnections;
    bool mUnreachable = false;
    // The open or ending cycle; its windows go before it.
    std::unique_ptr<Cycle> mCycle;
    // The loop the cycle began in: its windows go once control is back there.
    int mCycleLoopLevel = 0;
    // Requests that came while a cycle was ending: served once it has.
    std::vector<std::pair<UniqueDescriptor, ProcessContext>> mWaiting;
    std::unique_ptr<frmMain> mWindow;
    // The settings as last read, for a cycle whose file has not changed since.
    SettingsSnapshot mSettings;
    UniqueDescriptor mClient; // the open cycle's asker
    QSocketNotifier *mClientWatch = nullptr;
};
