/*
 * Works out paths as text, without checking that anything exists there: the settings path falls
 * back on the home directory, which falls back on the password database and finally on "/".
 */
#include "platform/files/ProfilePath.h"

#include <cerrno>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

QString homeDirectory(const AskerEnvironment &environment)
{
    const QString home = QFile::decodeName(askerVariable(environment, "HOME"));
    if (!home.isEmpty())
        return home;
    // Reentrant: this runs on the read-ahead's thread too.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    int error;
    // ERANGE means the entry did not fit, so the buffer doubles: 16384 bytes can grow to 1048576,
    // and failing there too ends in "/".
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (std::size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir)
        return QString::fromLocal8Bit(found->pw_dir);
    return QStringLiteral("/");
}

QString profileFilePath(const QString &bareName, const AskerEnvironment &environment)
{
    // Qt's QStandardPaths accepts a relative XDG_CONFIG_HOME; the XDG rules say to ignore it.
    QString base = QFile::decodeName(askerVariable(environment, "XDG_CONFIG_HOME"));
    // An empty value is not absolute either, so it also leads to .config under the home directory.
    if (!QFileInfo(base).isAbsolute())
        base = homeDirectory(environment) + QStringLiteral("/.config");
    return base + QStringLiteral("/zanfor/") + bareName;
}
