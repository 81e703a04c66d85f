#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

/// An asker's environment: its "NAME=value" entries, or nullopt for this process's own.
using AskerEnvironment = std::optional<QList<QByteArray>>;

/// A variable as the asker has it: from its environment when it carries one, else
/// from this process's own; a null array when there is none of that name.
QByteArray askerVariable(const AskerEnvironment &environment, QByteArrayView name);

/// Whether entry ("NAME=value") is one for name.
bool isEnvironmentEntryOf(const QByteArray &entry, QByteArrayView name);
