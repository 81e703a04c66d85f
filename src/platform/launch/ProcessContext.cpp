/*
 * Turns an asker's context into plain pointers and numbers before a fork, so that the child can
 * take it on with system calls alone. Parts the context leaves unset keep the defaults of
 * ChildSetup. The prepared launch borrows the context's bytes and descriptors, so the context must
 * stay unchanged until the start is done.
 */
#include "platform/launch/ProcessContext.h"

#include <csignal>

#include <unistd.h>

extern char **environ;

QByteArray variableOf(const ProcessContext &context, QByteArrayView name)
{
    return context.environment ? askerVariable(context.environment, name) : QByteArray();
}

QByteArray inAskerFolder(const ProcessContext &asker, const QByteArray &path)
{
    if (path.startsWith('/') || asker.folder.isEmpty())
        return path;
    // Folder "/home/a" and path "b" give "/home/a/b"; an empty path gives the folder with a slash
    // at its end.
    return asker.folder + '/' + path;
}

AskerLaunch prepareAskerLaunch(const ProcessContext &context)
{
    AskerLaunch launch;
    ChildSetup &setup = launch.setup;
    if (!context.folder.isEmpty())
        setup.folder = context.folder.constData();
    if (context.standardStreams) {
        setup.hasStreams = true;
        for (std::size_t i = 0; i < 3; ++i)
            setup.streams[i] = (*context.standardStreams)[i].get();
    }
    if (context.fileMask)
        setup.fileMask = int(*context.fileMask);
    if (context.niceValue) {
        setup.hasNiceValue = true;
        setup.niceValue = *context.niceValue;
    }
    for (const ResourceLimit &limit : context.limits) {
        if (setup.limitCount == RLIM_NLIMITS)
            break;
        setup.limits[setup.limitCount++] = {limit.resource, {rlim_t(limit.soft), rlim_t(limit.hard)}};
    }
    if (context.environment) {
        launch.askerEnvironment.reserve(std::size_t(context.environment->size()) + 1);
        for (const QByteArray &entry : *context.environment)
            launch.askerEnvironment.push_back(const_cast<char *>(entry.constData())); // exec only reads it
        launch.askerEnvironment.push_back(nullptr);
    }
    return launch;
}

// An empty vector means the context gave no environment: a given one, even without entries, holds
// its ending null.
char **AskerLaunch::environment() { return askerEnvironment.empty() ? environ : askerEnvironment.data(); }

QByteArray takeEnvironmentEntry(QList<QByteArray> &environment, QByteArrayView name)
{
    QByteArray value;
    // Every match is removed and overwrites value, so "A=1" before "A=2" gives "2".
    environment.removeIf([&](const QByteArray &entry) {
        const bool named = isEnvironmentEntryOf(entry, name);
        if (named)
            value = entry.mid(name.size() + 1);
        return named;
    });
    return value;
}

void reapChildrenAutomatically()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    (void)sigemptyset(&action.sa_mask); // cannot fail for a valid set
    // waitpid then gives no exit status: it fails with ECHILD once the child has ended.
    action.sa_flags = SA_NOCLDWAIT;
    (void)sigaction(SIGCHLD, &action, nullptr); // only fails for an invalid signal
}
