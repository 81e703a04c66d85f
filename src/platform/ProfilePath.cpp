/*
 * Builds the settings file's path from the environment passed in, with the home directory as the
 * fallback base.
 */
#include "platform/ProfilePath.h"

#include "platform/ProcessContext.h"

#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

QString homeDirectory(const AskerEnvironment &environment)
{
    const QString home = QFile::decodeName(askerVariable(environment, "HOME"));
    if (!home.isEmpty())
        return home;
    // Reached when HOME is unset or empty.
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir)
        return QString::fromLocal8Bit(entry->pw_dir);
    return QStringLiteral("/");
}

QString profileFilePath(const QString &bareName, const AskerEnvironment &environment)
{
    // Qt's QStandardPaths accepts a relative XDG_CONFIG_HOME; the XDG rules say to ignore it.
    QString base = QFile::decodeName(askerVariable(environment, "XDG_CONFIG_HOME"));
    // An empty value is not absolute either, so HOME=/home/u alone gives /home/u/.config/zanfor/
    // plus the name.
    if (!QFileInfo(base).isAbsolute())
        base = homeDirectory(environment) + QStringLiteral("/.config");
    return base + QStringLiteral("/zanfor/") + bareName;
}
