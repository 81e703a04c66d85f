#pragma once

#include "platform/base/UniqueDescriptor.h"

#include <QString>

/// The result of an operation that can fail for a reason the user must be told.
struct [[nodiscard]] Outcome {
    bool ok = true;
    QString reason; ///< Why it failed, in words fit for a message box; empty on success.
    /// The system's error number (errno) when a system call failed, for the callers
    /// that tell failures apart; 0 otherwise.
    int error = 0;

    static Outcome success() { return {}; }
    static Outcome failure(const QString &why) { return {false, why, 0}; }
    /// A system call's failure, said in the system's words.
    static Outcome systemFailure(int error);
    explicit operator bool() const { return ok; }
};

/// A descriptor a system call opened, closed with this unless taken, or why there is
/// none.
struct [[nodiscard]] Opened {
    UniqueDescriptor fd;
    Outcome outcome;

    static Opened descriptor(int fd) { return {UniqueDescriptor(fd), Outcome::success()}; }
    static Opened systemFailure(int error) { return {UniqueDescriptor(), Outcome::systemFailure(error)}; }
    explicit operator bool() const { return fd.get() >= 0; }
};

/// The system's text for an errno value.
QString systemReason(int error);
