/*
 * Runs an Xvfb as a child process and learns its display from the child's standard output. start()
 * leaves a reason for why() on each failing path, and stop(), which the destructor also calls,
 * does nothing once the process is no longer running.
 */
#include "support/OwnXServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

OwnXServer::~OwnXServer() { (void)stop(); }

bool OwnXServer::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        mWhy = QStringLiteral("needs Xvfb");
        return false;
    }
    mServer.setProgram(xvfb);
    // With -displayfd 1 the server picks the display itself and writes the number to its stdout,
    // the pipe that is read below.
    mServer.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    mServer.start();
    if (!mServer.waitForStarted()) {
        mWhy = QStringLiteral("Xvfb did not start");
        return false;
    }
    // It writes the display's number once it listens; a busy machine may take a while.
    const QDeadlineTimer deadline(20000);
    // Short waits let an early exit or the deadline end the loop.
    while (!mServer.canReadLine() && mServer.state() == QProcess::Running && !deadline.hasExpired())
        (void)mServer.waitForReadyRead(100);
    mDisplay = ':' + mServer.readLine().trimmed();
    // A line "7" gives ":7"; no line leaves just ":", of size 1.
    if (mDisplay.size() <= 1) {
        mWhy = QStringLiteral("the server named no display");
        return false;
    }
    return true;
}

bool OwnXServer::stop()
{
    if (mServer.state() == QProcess::NotRunning)
        return true;
    mServer.terminate();
    return mServer.waitForFinished();
}
