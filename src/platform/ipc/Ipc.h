#pragma once

// The face of the room of local sockets, which the resident and the help viewer serve
// their requests on: the user's private runtime folder, the socket and its peer's
// credentials, a socket handed over by systemd, the watch on the socket's file, and
// the connections a server reads its requests from.
#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/RequestConnections.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/SocketActivation.h"
#include "platform/ipc/SocketFileWatch.h"
