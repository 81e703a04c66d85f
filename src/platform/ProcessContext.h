#pragma once

#include <QByteArray>
#include <QList>

/// Makes this process's environment exactly the entries given ("NAME=value") and its
/// working directory the one given ("/" when that cannot be entered), so that what
/// it starts and every path it works out (the settings file, PATH) are as if the
/// asking program had started Zanfor itself.
void takeProcessContext(const QByteArray &workingDirectory, const QList<QByteArray> &environment);

/// Children that end are reaped by the system: a long-running Zanfor starts
/// programs without waiting for them, and none may stay behind as a zombie.
void reapChildrenAutomatically();
