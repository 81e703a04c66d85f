/*
 * Points the process's environment at a temporary folder and reads and writes the settings file in
 * it. The variables are set in the constructor, so it has to run before the code under test looks
 * them up.
 */
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

TestHome::TestHome()
{
    qputenv("HOME", mDir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (mDir.path() + QStringLiteral("/.config")).toLocal8Bit());
    QDir(mDir.path()).mkpath(QStringLiteral("run"));
    // The XDG rules want the runtime folder open to its owner only.
    QFile::setPermissions(mDir.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (mDir.path() + QStringLiteral("/run")).toLocal8Bit());
}

void TestHome::writeIni(const QByteArray &bytes) const
{
    // The constructor does not make this folder.
    QDir().mkpath(configFolder());
    QFile file(iniPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test settings file");
}

QByteArray TestHome::readIni() const
{
    QFile file(iniPath());
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestHome::configFolderEntries() const
{
    return QDir(configFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
