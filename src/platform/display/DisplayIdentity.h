#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

/// Which display server a process with these variables would show its windows on:
/// under Wayland the compositor's socket (WAYLAND_DISPLAY, relative to
/// XDG_RUNTIME_DIR, as the client library finds it), under X the server of DISPLAY
/// (":0", ":0.1" and "unix:0" are one; "localhost:0" goes over the network and is
/// another). Empty when the variables name none.
using VariableLookup = std::function<QByteArray(QByteArrayView name)>;
QByteArray displayIdentity(bool wayland, const VariableLookup &variable);
