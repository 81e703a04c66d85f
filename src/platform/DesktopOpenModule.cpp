#include "platform/DesktopOpenModule.h"

#include "platform/ShellCodes.h"

#include <cerrno>
#include <csignal>
#include <memory>

#include <unistd.h>

#include <QFile>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

template <typename T> struct GUnref {
    void operator()(T *object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GUnref<T>>;

struct ChildSetup {
    const char *directory = nullptr; // null: leave the entry's own Path in force
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void prepareChild(gpointer data)
{
    const auto *setup = static_cast<const ChildSetup *>(data);
    if (setup->directory)
        (void)chdir(setup->directory);
    setsid();
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// GLib's spawn errors name the errno value they stand for; the one table maps it.
int errnoOfSpawnError(int code)
{
    switch (code) {
    case G_SPAWN_ERROR_NOENT:
        return ENOENT;
    case G_SPAWN_ERROR_CHDIR:
    case G_SPAWN_ERROR_NOTDIR:
        return ENOTDIR;
    case G_SPAWN_ERROR_LOOP:
        return ELOOP;
    case G_SPAWN_ERROR_NAMETOOLONG:
        return ENAMETOOLONG;
    case G_SPAWN_ERROR_ACCES:
        return EACCES;
    case G_SPAWN_ERROR_PERM:
        return EPERM;
    case G_SPAWN_ERROR_TXTBUSY:
        return ETXTBSY;
    case G_SPAWN_ERROR_FORK:
        return EAGAIN;
    case G_SPAWN_ERROR_NOMEM:
        return ENOMEM;
    case G_SPAWN_ERROR_TOO_BIG:
        return E2BIG;
    case G_SPAWN_ERROR_NFILE:
        return ENFILE;
    case G_SPAWN_ERROR_MFILE:
        return EMFILE;
    case G_SPAWN_ERROR_NOEXEC:
        return ENOEXEC;
    case G_SPAWN_ERROR_ISDIR:
        return EISDIR;
    case G_SPAWN_ERROR_LIBBAD:
        return ELIBBAD;
    default:
        return 0;
    }
}

quint16 codeForError(const GError *error)
{
    if (error && error->domain == G_SPAWN_ERROR)
        return shellCodeForErrno(errnoOfSpawnError(error->code));
    if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND)
        return ShellCode::fileNotFound;
    return ShellCode::unexpected;
}

// GIO hands D-Bus activatable applications their request asynchronously; Zanfor
// ends right after a start, so the request must be on the wire first. Only an
// existing session bus is asked: looking for one would try to start a bus.
void flushSessionBus()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    if (GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
}

quint16 launch(GAppInfo *app, GList *uris, const QByteArray &directory)
{
    ChildSetup setup;
    if (!directory.isEmpty())
        setup.directory = directory.constData();
    GError *error = nullptr;
    gboolean started = FALSE;
    if (G_IS_DESKTOP_APP_INFO(app)) {
        started = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), uris, nullptr,
                                                            G_SPAWN_SEARCH_PATH, prepareChild, &setup,
                                                            nullptr, nullptr, &error);
    } else {
        started = g_app_info_launch_uris(app, uris, nullptr, &error);
    }
    const quint16 code = started ? ShellCode::started : codeForError(error);
    if (error)
        g_error_free(error);
    flushSessionBus();
    return code;
}

} // namespace

// The module's one entry, found by name with dlsym.
extern "C" __attribute__((visibility("default"))) quint16 zanforOpenWithDesktop(const QString *pathArgument,
                                                                                const QString *directory)
{
    const QString &path = *pathArgument;
    const QByteArray localPath = QFile::encodeName(path);
    const QByteArray localDirectory = QFile::encodeName(*directory);

    if (path.endsWith(QStringLiteral(".desktop"))) {
        GObjectPtr<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(localPath.constData()));
        if (!entry)
            return ShellCode::invalidProgram; // not a valid desktop entry
        return launch(G_APP_INFO(entry.get()), nullptr, localDirectory);
    }

    GObjectPtr<GFile> file(g_file_new_for_path(localPath.constData()));
    GError *error = nullptr;
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, &error));
    if (!info) {
        const quint16 code = error && error->code == G_IO_ERROR_PERMISSION_DENIED ? ShellCode::protectionError
                                                                                  : ShellCode::fileNotFound;
        g_error_free(error);
        return code;
    }
    const char *type = g_file_info_get_content_type(info.get());
    GObjectPtr<GAppInfo> app(type ? g_app_info_get_default_for_type(type, FALSE) : nullptr);
    if (!app)
        return ShellCode::noAssociation;
    char *uri = g_file_get_uri(file.get());
    GList uris{uri, nullptr, nullptr};
    const quint16 code = launch(app.get(), &uris, localDirectory);
    g_free(uri);
    return code;
}
