#include "platform/DesktopOpen.h"

#include "platform/DesktopOpenModule.h"
#include "platform/ProcessContext.h"
#include "platform/ShellCodes.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <dlfcn.h>

namespace {

// Next to the program in a build; in the installed library folder otherwise.
DesktopOpenEntry loadEntry()
{
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString &folder : {here, here + QStringLiteral("/" ZANFOR_MODULE_DIR_FROM_BIN)}) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/zanfor-desktop-open.so"));
        if (void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
            return reinterpret_cast<DesktopOpenEntry>(dlsym(module, kDesktopOpenEntry));
    }
    std::fprintf(stderr, "zanfor: cannot load zanfor-desktop-open.so: %s\n", dlerror());
    return nullptr;
}

} // namespace

quint16 openWithDesktop(const QString &path, const QString &directory)
{
    static const DesktopOpenEntry entry = loadEntry();
    // Without the module nothing can open documents: as when no application is set.
    if (!entry)
        return ShellCode::noAssociation;
    AskerLaunch launch = prepareAskerLaunch();
    const DesktopOpenRequest request{&path, &directory, launch.environment(), &launch.setup};
    return entry(&request);
}
