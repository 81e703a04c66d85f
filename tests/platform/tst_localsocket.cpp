/*
 * Exercises the local socket calls over a real socket in a temporary folder, with both ends in
 * this process. One test counts descriptors around a scope that listens and connects. The other
 * hands the listening descriptor to RequestConnections, sends one line and waits for the end of
 * the stream.
 */
#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/RequestConnections.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <poll.h>

class TestLocalSocket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whatIsOpenedIsClosedWithIt();
    void aHandlerThatKeepsNoConnectionClosesIt();
};

namespace {

// The count includes the descriptor that reads the folder itself, so only differences between two
// calls mean anything.
int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size()); }

// A request is one line.
class LineReader final {
public:
    enum class State { Incomplete, Complete, Refused };
    explicit LineReader(qsizetype) {}
    State add(QByteArrayView bytes)
    {
        mLine.append(bytes);
        return mLine.endsWith('\n') ? State::Complete : State::Incomplete;
    }
    // The exchange leaves the line empty, so the reader can begin another request.
    std::optional<QByteArray> takeRequest() { return std::exchange(mLine, {}); }

private:
    QByteArray mLine;
};

} // namespace

void TestLocalSocket::whatIsOpenedIsClosedWithIt()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/socket");
    const int before = openDescriptors();
    {
        const Opened listening = listenLocalSocket(path);
        QVERIFY(listening);
        const Opened connected = connectLocalSocket(path, 1000);
        QVERIFY(connected);
        QCOMPARE(openDescriptors(), before + 2);
    }
    QCOMPARE(openDescriptors(), before);
}

// The connection is the handler's: one that it lets go is closed, and the client
// sees the end rather than waiting for an answer that never comes.
void TestLocalSocket::aHandlerThatKeepsNoConnectionClosesIt()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/socket");
    Opened listening = listenLocalSocket(path);
    QVERIFY(listening);
    QList<QByteArray> handled;
    // The handler takes the connection by value and keeps only the line, so the connection ends
    // with the call.
    RequestConnections<LineReader> connections(listening.fd.release(), localSocketName(path), {64, 64, 5000},
                                               [&handled](auto, QByteArray &&line) { handled << line; });
    Opened client = connectLocalSocket(path, 1000);
    QVERIFY(client);
    QVERIFY(sendAllLocal(client.fd.get(), "hello\n", 1000));
    QTRY_COMPARE(handled, QList<QByteArray>{"hello\n"});
    char byte;
    // Zero bytes received is the end of the stream.
    QTRY_COMPARE(receiveLocal(client.fd.get(), &byte, 1), qsizetype(0));
}

QTEST_GUILESS_MAIN(TestLocalSocket)
#include "tst_localsocket.moc"
