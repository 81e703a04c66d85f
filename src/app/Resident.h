#pragma once

#include "app/ShowRequest.h"
#include "platform/RequestConnections.h"

#include <QObject>
#include <QString>

#include <memory>

class frmMain;

/// Where the resident listens: the user's private runtime folder. Empty when there
/// is none to be had.
QString residentSocketPath();

/// A resident Zanfor: the toolkit stays initialised and a launcher window stays
/// built but hidden, and each request of zanfor-show runs one launcher cycle that
/// behaves as a fresh start would, in the asker's environment and folder. Only the
/// user's own processes are answered.
class Resident final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype maxBytes = kMaxShowRequestBytes;
        int deadlineMs = 5000;
        int retryMs = 100; ///< after running out of descriptors
    };

    /// Takes over a socket listening at path (see listenResident).
    Resident(int listening, const QString &path) : Resident(listening, path, Limits{}) {}
    Resident(int listening, const QString &path, Limits limits);
    ~Resident() override;

    /// Listens at path: -1 with errno EADDRINUSE when a resident of this user is
    /// running there already.
    static int listenResident(const QString &path);

    /// Whether a launcher cycle is open now.
    bool cycleOpen() const { return mClient >= 0; }

Q_SIGNALS:
    /// A cycle has ended and the next window is ready (for tests).
    void cycleEnded();

private:
    void beginCycle(int client, const ShowRequest &request);
    void endCycle();
    void prepareWindow();

    RequestConnections<ShowRequestReader> mConnections;
    std::unique_ptr<frmMain> mWindow;
    int mClient = -1;
};
