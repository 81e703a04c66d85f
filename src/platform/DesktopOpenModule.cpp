#include "platform/DesktopOpenModule.h"

#include "platform/ChildSetup.h"
#include "platform/ShellCodes.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <utility>

#include <unistd.h>

extern char **environ;

#include <QFile>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

template <typename T> struct GUnref {
    void operator()(T *object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GUnref<T>>;

struct ChildPreparation {
    const char *directory = nullptr; // null: leave the entry's own Path, or this folder, in force
    const ChildSetup *setup = nullptr;
};

// Runs in the child between fork and exec, after GLib has set the streams up: only
// async-signal-safe calls.
void prepareChild(gpointer data)
{
    const auto *preparation = static_cast<const ChildPreparation *>(data);
    if (preparation->directory && chdir(preparation->directory) != 0)
        (void)chdir("/"); // the asker's folder has gone: as a fresh start there would be left
    detachChild();
    const ChildSetup &setup = *preparation->setup;
    applyAskerAttributes(setup);
    for (int i = 0; i < 3; ++i)
        if (setup.hasStreams && setup.streams[i] < 0)
            (void)close(i); // closed for the asker: closed for its program
}

// GLib takes the environment of a launch from environ when no launch context gives
// one, and a context can only be given it one variable at a time (each a scan of
// all): for the call, environ is the asker's. Restored at the end of the scope.
class AskerEnvironment final {
public:
    explicit AskerEnvironment(char **environment) : mOwn(std::exchange(environ, environment)) {}
    ~AskerEnvironment() { environ = mOwn; }
    AskerEnvironment(const AskerEnvironment &) = delete;
    AskerEnvironment &operator=(const AskerEnvironment &) = delete;

private:
    char **mOwn;
};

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

bool desktopEntryHasPath(GDesktopAppInfo *entry)
{
    char *path = g_desktop_app_info_get_string(entry, G_KEY_FILE_DESKTOP_KEY_PATH);
    const bool has = path && *path;
    g_free(path);
    return has;
}

quint16 launch(GAppInfo *app, GList *uris, const QByteArray &directory, const DesktopOpenRequest &request)
{
    ChildPreparation preparation;
    preparation.setup = request.setup;
    if (!directory.isEmpty())
        preparation.directory = directory.constData();
    else if (!(G_IS_DESKTOP_APP_INFO(app) && desktopEntryHasPath(G_DESKTOP_APP_INFO(app))))
        preparation.directory = request.setup->folder; // where the asker's own child would start
    const ChildSetup &setup = *request.setup;
    const auto stream = [&setup](int i) { return setup.hasStreams ? setup.streams[i] : -1; };
    GError *error = nullptr;
    gboolean started = FALSE;
    AskerEnvironment environment(request.environment);
    if (G_IS_DESKTOP_APP_INFO(app)) {
        started = g_desktop_app_info_launch_uris_as_manager_with_fds(
            G_DESKTOP_APP_INFO(app), uris, nullptr, G_SPAWN_SEARCH_PATH, prepareChild, &preparation, nullptr,
            nullptr, stream(0), stream(1), stream(2), &error);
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
extern "C" __attribute__((visibility("default"))) quint16
zanforOpenWithDesktop(const DesktopOpenRequest *request)
{
    const QString &path = *request->path;
    const QByteArray localPath = QFile::encodeName(path);
    const QByteArray localDirectory = QFile::encodeName(*request->directory);

    if (path.endsWith(QStringLiteral(".desktop"))) {
        GObjectPtr<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(localPath.constData()));
        if (!entry)
            return ShellCode::invalidProgram; // not a valid desktop entry
        return launch(G_APP_INFO(entry.get()), nullptr, localDirectory, *request);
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
    const quint16 code = launch(app.get(), &uris, localDirectory, *request);
    g_free(uri);
    return code;
}
