/*
 * Takes over a given environment and working directory, and lets the system reap ended children.
 */
#include "platform/ProcessContext.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

void takeProcessContext(const QByteArray &workingDirectory, const QList<QByteArray> &environment)
{
    clearenv();
    for (const QByteArray &entry : environment) {
        const qsizetype equals = entry.indexOf('=');
        // Skips entries without a name: "=x" gives 0 and "x" gives -1.
        if (equals <= 0)
            continue;
        // Of duplicate names, the last one wins.
        setenv(entry.left(equals).constData(), entry.constData() + equals + 1, 1);
    }
    if (workingDirectory.isEmpty() || chdir(workingDirectory.constData()) != 0)
        (void)chdir("/");
}

void reapChildrenAutomatically()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &action, nullptr);
}
