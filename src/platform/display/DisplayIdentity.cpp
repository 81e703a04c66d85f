/*
 * Reduces the display variables to one byte string, so that equal strings mean the same server.
 */
#include "platform/display/DisplayIdentity.h"

namespace {

QByteArray waylandSocket(const VariableLookup &variable)
{
    const QByteArray name = variable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return {};
    if (name.startsWith('/'))
        return name;
    const QByteArray runtime = variable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QByteArray() : runtime + '/' + name;
}

QByteArray xServer(const VariableLookup &variable)
{
    const QByteArray display = variable("DISPLAY");
    // The last colon counts, so a host that itself contains colons stays whole. "unix:0.1" splits
    // into "unix" and "0.1", which become an empty host and "0", giving ":0".
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return {};
    QByteArray host = display.left(colon);
    if (host == "unix")
        host.clear();
    QByteArray number = display.mid(colon + 1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot); // the screen: the same server
    return number.isEmpty() ? QByteArray() : host + ':' + number;
}

} // namespace

QByteArray displayIdentity(bool wayland, const VariableLookup &variable)
{
    return wayland ? waylandSocket(variable) : xServer(variable);
}
