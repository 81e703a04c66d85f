#pragma once

#include "platform/base/AskerEnvironment.h"
#include "platform/base/UniqueDescriptor.h"
#include "platform/launch/ChildSetup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include <sys/types.h>

/// One resource limit, as getrlimit gives it (RLIM_INFINITY for none).
struct ResourceLimit {
    int resource = 0;
    quint64 soft = 0;
    quint64 hard = 0;
    friend bool operator==(const ResourceLimit &, const ResourceLimit &) = default;
};

/// What a program that Zanfor starts inherits from whoever asked for the launcher.
/// A fresh Zanfor is that asker's own child and needs none of it: every part left
/// unset means "as this process has it". A resident Zanfor serves many askers from
/// one long-lived process; it carries each asker's context as this value and applies
/// it only in the children it starts, never to itself, so nothing of one asker
/// reaches the next and nothing grows over its uptime.
struct ProcessContext {
    QByteArray folder;
    AskerEnvironment environment;
    std::optional<mode_t> fileMask;
    std::optional<int> niceValue;
    QList<ResourceLimit> limits;
    /// Standard input, output and error; a slot holding -1 stands for a closed one.
    std::optional<std::array<UniqueDescriptor, 3>> standardStreams;
};

inline QByteArray askerVariable(const ProcessContext &asker, QByteArrayView name)
{
    return askerVariable(asker.environment, name);
}
/// A variable of context's environment only; a null array when the context carries
/// no environment or none of that name.
QByteArray variableOf(const ProcessContext &context, QByteArrayView name);

/// path as the asker means it: a relative one is taken from the asker's folder, when
/// the context has one (this process's own folder otherwise, as the system takes it).
QByteArray inAskerFolder(const ProcessContext &asker, const QByteArray &path);

/// What a program started now needs of the asker, made ready before the fork. Points
/// into asker, which must outlive it.
struct AskerLaunch {
    ChildSetup setup;
    /// Null-ended, pointing into the asker's context; this process's own environ
    /// where the asker is this process.
    std::vector<char *> askerEnvironment;
    char **environment();
};
AskerLaunch prepareAskerLaunch(const ProcessContext &asker);

/// Takes every entry of that name out of environment ("NAME=value" entries) and
/// gives the value of the last, or an empty array where there is none.
QByteArray takeEnvironmentEntry(QList<QByteArray> &environment, QByteArrayView name);

/// Children that end are reaped by the system: a long-running Zanfor starts
/// programs without waiting for them, and none may stay behind as a zombie.
void reapChildrenAutomatically();
