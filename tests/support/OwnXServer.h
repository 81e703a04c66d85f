#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

/// An Xvfb of a test's own, on the first free display, for the adapters that speak to
/// an X server themselves. Ended with the test if not stopped before.
class OwnXServer final {
public:
    OwnXServer() = default;
    OwnXServer(const OwnXServer &) = delete;
    OwnXServer &operator=(const OwnXServer &) = delete;
    ~OwnXServer();

    /// Starts the server and waits until it names its display; false, with why() set,
    /// when there is no Xvfb or it named none.
    bool start();
    /// ":N", once started.
    QByteArray display() const { return mDisplay; }
    QString why() const { return mWhy; }
    /// Ends the server; true once it has exited.
    bool stop();

private:
    QProcess mServer;
    QByteArray mDisplay;
    QString mWhy;
};
