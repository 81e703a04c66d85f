/*
 * Hands an open over to a separately loaded module, so that this code needs no GIO itself. The
 * first request, or the first question about failure, loads the module; the result, good or bad,
 * is kept for the rest of the process. openWithDesktop then packs the asker's launch data into a
 * request and calls the module's entry.
 */
#include "platform/DesktopOpen.h"

#include "platform/ProcessContext.h"
#include "platform/ShellCodes.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Next to the program in a build; in the installed library folder otherwise.
const DesktopOpenLoad &installedModule()
{
    static const DesktopOpenLoad load = [] {
        const QString here = QCoreApplication::applicationDirPath();
        return loadDesktopOpenModule({here, here + QStringLiteral("/" ZANFOR_MODULE_DIR_FROM_BIN)});
    }();
    return load;
}

// dlerror() names the file first when it could not open it; the path is said once.
QString failureAt(const QByteArray &path, const char *error)
{
    QString reason = QString::fromLocal8Bit(error ? error : "unknown error");
    const QString prefix = QFile::decodeName(path) + QStringLiteral(": ");
    // A reason without the path, such as "undefined symbol: f", gets it put in front; one that
    // starts with it stays as it was.
    if (reason.startsWith(prefix))
        reason = reason.sliced(prefix.size());
    return prefix + reason;
}

} // namespace

DesktopOpenLoad loadDesktopOpenModule(const QStringList &folders)
{
    DesktopOpenLoad load;
    for (const QString &folder : folders) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/zanfor-desktop-open.so"));
        const bool there = access(path.constData(), F_OK) == 0;
        if (!there) {
            // Kept only in case no later folder holds the module. A module that is there but does
            // not load ends the search instead, so its own reason is reported.
            load.failure = failureAt(path, std::strerror(ENOENT));
            continue;
        }
        // RTLD_NOW makes unresolved functions fail here, with a reason, instead of at their first
        // call.
        void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            load.failure = failureAt(path, dlerror());
            return load;
        }
        load.entry = reinterpret_cast<DesktopOpenEntry>(dlsym(module, kDesktopOpenEntry));
        load.failure.clear();
        if (!load.entry) {
            // The reason is read before dlclose, which may replace what dlerror reports.
            load.failure = failureAt(path, dlerror());
            // A module without its entry is of no use; what it loaded goes again.
            (void)dlclose(module);
        }
        return load;
    }
    return load;
}

QString desktopOpenFailure() { return installedModule().failure; }

quint16 openWithDesktop(const ProcessContext &asker, const QString &path, const QString &directory)
{
    const DesktopOpenEntry entry = installedModule().entry;
    if (!entry) {
        std::fprintf(stderr, "zanfor: %s\n", qPrintable(installedModule().failure));
        return ShellCode::componentMissing;
    }
    AskerLaunch launch = prepareAskerLaunch(asker);
    // The request holds only pointers, so launch and both strings must live until the entry
    // returns.
    const DesktopOpenRequest request{&path, &directory, launch.environment(), &launch.setup};
    return entry(&request);
}
