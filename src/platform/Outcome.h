#pragma once

#include <QString>

/// The result of an operation that can fail for a reason the user must be told.
struct [[nodiscard]] Outcome {
    bool ok = true;
    QString reason; ///< Why it failed, in words fit for a message box; empty on success.

    static Outcome success() { return {}; }
    static Outcome failure(const QString &why) { return {false, why}; }
    explicit operator bool() const { return ok; }
};
