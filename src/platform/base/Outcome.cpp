/*
 * Turns an errno value into a failed Outcome with the system's text and the number.
 */
#include "platform/base/Outcome.h"

#include <cstring>

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Outcome Outcome::systemFailure(int error) { return {false, systemReason(error), error}; }
