#include "open/DesktopLaunch.h"

#include "platform/launch/ChildSetup.h"
#include "platform/launch/ShellCodes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

template <typename T> struct GUnref {
    void operator()(T *object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GUnref<T>>;

// Runs in the child between fork and exec, after GLib has set the streams up and
// entered the entry's Path: only async-signal-safe calls.
void prepareChild(gpointer data)
{
    const auto *setup = static_cast<const DesktopLaunchSetup *>(data);
    if (setup->folder >= 0)
        (void)!fchdir(setup->folder); // it was open a moment ago; the entry's Path stays otherwise
    detachChild();
    for (int i = 0; i < 3; ++i)
        if (setup->closedStreams[i])
            (void)close(i);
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

std::uint16_t codeForError(const GError *error)
{
    if (error && error->domain == G_SPAWN_ERROR)
        return shellCodeForErrno(errnoOfSpawnError(error->code));
    if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND)
        return ShellCode::fileNotFound;
    return ShellCode::unexpected;
}

// GIO hands D-Bus activatable applications their request asynchronously; the helper
// ends right after a start, so the request must be on the wire first. Only an
// existing session bus is asked: looking for one would try to start a bus.
void flushSessionBus()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return;
    if (GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
}

// A launch context only where variables are given back: otherwise GIO launches as
// it does in any fresh process.
GObjectPtr<GAppLaunchContext> contextFor(const DesktopLaunchSetup &setup)
{
    if (setup.restored.empty())
        return nullptr;
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    for (const auto &[name, value] : setup.restored) {
        if (value)
            g_app_launch_context_setenv(context.get(), name.c_str(), value->c_str());
        else
            g_app_launch_context_unsetenv(context.get(), name.c_str());
    }
    return context;
}

std::uint16_t launch(GAppInfo *app, GList *uris, const DesktopLaunchSetup &setup)
{
    const GObjectPtr<GAppLaunchContext> context = contextFor(setup);
    GError *error = nullptr;
    gboolean started = FALSE;
    // The application's stdin is /dev/null and its output the helper's (the asker's),
    // as GIO gives them in any process.
    if (G_IS_DESKTOP_APP_INFO(app)) {
        started = g_desktop_app_info_launch_uris_as_manager_with_fds(
            G_DESKTOP_APP_INFO(app), uris, context.get(), G_SPAWN_SEARCH_PATH, prepareChild,
            const_cast<DesktopLaunchSetup *>(&setup), nullptr, nullptr, -1, -1, -1, &error);
    } else {
        started = g_app_info_launch_uris(app, uris, context.get(), &error);
    }
    const std::uint16_t code = started ? ShellCode::started : codeForError(error);
    if (error)
        g_error_free(error);
    flushSessionBus();
    return code;
}

bool endsWith(const char *text, const char *end)
{
    const std::size_t length = std::strlen(text);
    const std::size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

} // namespace

std::uint16_t openThroughGio(const char *path, const DesktopLaunchSetup &setup)
{
    if (endsWith(path, ".desktop")) {
        GObjectPtr<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(path));
        if (!entry)
            return ShellCode::invalidProgram; // not a valid desktop entry
        return launch(G_APP_INFO(entry.get()), nullptr, setup);
    }

    GObjectPtr<GFile> file(g_file_new_for_path(path));
    GError *error = nullptr;
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, &error));
    if (!info) {
        const std::uint16_t code = error && error->code == G_IO_ERROR_PERMISSION_DENIED
                                       ? ShellCode::protectionError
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
    const std::uint16_t code = launch(app.get(), &uris, setup);
    g_free(uri);
    return code;
}
