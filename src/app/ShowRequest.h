#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

/// What zanfor-show sends the resident: the first line "zanfor-show 1", then the
/// client's working directory and each of its environment entries, every one ended
/// by a NUL byte, then one more NUL. The resident answers "shown\n" once it has the
/// request and "status N\n" when that launcher cycle has ended.
struct ShowRequest {
    QByteArray workingDirectory;
    QList<QByteArray> environment; ///< "NAME=value" entries
};

inline constexpr QByteArrayView kShowRequestHeader = "zanfor-show 1\n";
/// More than any environment execve accepts (ARG_MAX is 2 MiB here).
inline constexpr qsizetype kMaxShowRequestBytes = 4 * 1024 * 1024;

/// Takes every entry of that name out of environment ("NAME=value" entries) and
/// gives the value of the last, or an empty array where there is none.
QByteArray takeEnvironmentEntry(QList<QByteArray> &environment, QByteArrayView name);

/// Gathers a request from the pieces a connection delivers.
class ShowRequestReader {
public:
    enum class State { Incomplete, Complete, Refused };

    explicit ShowRequestReader(qsizetype maxBytes = kMaxShowRequestBytes) : mMaxBytes(maxBytes) {}
    /// Once Complete or Refused, further bytes change nothing.
    State add(QByteArrayView bytes);
    const std::optional<ShowRequest> &request() const { return mRequest; }

private:
    State parse();

    qsizetype mMaxBytes;
    QByteArray mBytes;
    State mState = State::Incomplete;
    std::optional<ShowRequest> mRequest;
};
