#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

/// The user id a test runs a case as when it runs as root: a permission the case
/// sets up binds this user, where root would pass it by.
inline constexpr unsigned kOtherUser = 4242;

/// Runs work in a forked child and returns what it returned, or nullopt when the
/// child did not finish within timeoutMs (it is then killed) or ended otherwise.
/// With asUser set, the child first takes that user and group id.
std::optional<QByteArray> runInChild(const std::function<QByteArray()> &work, int timeoutMs,
                                     std::optional<unsigned> asUser = std::nullopt);

/// A child started by startInChild, running alongside the test.
struct ChildRun {
    int pid = -1;
    int output = -1;
};
/// Starts work in a forked child (as asUser, when set) and returns at once.
ChildRun startInChild(const std::function<QByteArray()> &work, std::optional<unsigned> asUser = std::nullopt);
/// Whether the child has ended, without waiting: to wait for it with a deadline while
/// the event loop runs (for a server in this process that the child talks to).
bool childHasEnded(const ChildRun &child);
/// What the child's work returned, or nullopt as runInChild says.
std::optional<QByteArray> finishChild(ChildRun child, int timeoutMs);

/// Hands a folder and everything in it to a user, so that a child running as that
/// user can work there.
void giveTreeTo(const QString &folder, unsigned user);
