/*
 * Holds back what the toolkit logs while it connects, so that a failed connection ends in one
 * plain line and status 1. The first call checks the environment, then puts a queueing handler in
 * front of the previous one; displayReached() restores that one and replays the queue, so it has
 * to come second.
 */
#include "platform/display/DisplayCheck.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

QtMessageHandler gPrevious = nullptr;
const char *gProgram = "zanfor";

// What the toolkit says while it connects; said after all once the connection holds.
struct HeldMessage {
    QtMsgType type;
    QString message;
};
std::vector<HeldMessage> &held()
{
    static std::vector<HeldMessage> messages;
    return messages;
}

[[noreturn]] void sayNoDisplay()
{
    std::fprintf(stderr, "%s: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY) is reachable\n",
                 gProgram);
    // _exit runs no exit handlers and flushes no streams, so the line is pushed out first.
    std::fflush(stderr);
    _exit(1);
}

// The toolkit says a failed connection with a fatal message and then aborts.
void handleStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg)
        sayNoDisplay();
    (void)context;
    held().push_back({type, message});
}

} // namespace

void endQuietlyWithoutDisplay(const char *program)
{
    gProgram = program;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        sayNoDisplay();
    gPrevious = qInstallMessageHandler(handleStartMessage);
}

void displayReached()
{
    // Restored before the replay, so a message logged meanwhile cannot grow the vector being
    // walked.
    qInstallMessageHandler(gPrevious);
    for (const HeldMessage &m : held()) {
        if (gPrevious)
            gPrevious(m.type, QMessageLogContext(), m.message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(m.message));
    }
    held().clear();
}
