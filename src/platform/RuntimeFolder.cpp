/*
 * Picks the user's private runtime folder, or makes one in the temporary folder, checking either
 * before use.
 */
#include "platform/RuntimeFolder.h"

#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>

bool isPrivateFolder(const QString &path)
{
    return zanfor_is_private_folder(QFile::encodeName(path).constData());
}

QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return runtime;
    const QString fallback =
        QDir::tempPath() + u'/' + QString::asprintf(ZANFOR_PRIVATE_FALLBACK, unsigned(geteuid()));
    (void)mkdir(QFile::encodeName(fallback).constData(), 0700); // there already, or checked below
    // Checked after mkdir, since a folder already there may belong to someone else; empty means
    // neither folder will do.
    return isPrivateFolder(fallback) ? fallback : QString();
}
