/*
 * Looks a variable up in an asker's entries or, when those are nullopt, in this process's own
 * environment.
 */
#include "platform/base/AskerEnvironment.h"

bool isEnvironmentEntryOf(const QByteArray &entry, QByteArrayView name)
{
    // The size test comes first so that entry[name.size()] exists; "PATHS=x" is no entry of PATH.
    return entry.size() > name.size() && entry.startsWith(name) && entry[name.size()] == '=';
}

QByteArray askerVariable(const AskerEnvironment &environment, QByteArrayView name)
{
    if (!environment)
        return qgetenv(name.toByteArray().constData());
    // The first entry wins, as getenv finds it.
    for (const QByteArray &entry : *environment)
        if (isEnvironmentEntryOf(entry, name))
            return entry.mid(name.size() + 1);
    return {};
}
