#pragma once

#include "platform/base/Outcome.h"

#include <QString>

#include <optional>

/// The listening socket a service manager started this process with (LISTEN_PID and
/// LISTEN_FDS, as systemd's socket units pass it), if any: it must be one listening
/// unix stream socket bound at path, else the failure says what it is instead. The
/// variables are removed either way, so that the programs started later do not take
/// them for theirs. The descriptor is made close-on-exec and non-blocking.
std::optional<Opened> takeActivationSocket(const QString &path);
