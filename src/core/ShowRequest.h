#pragma once

#include "platform/base/Base.h"
#include "platform/launch/Launch.h"
#include "show/ShowProtocol.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

inline constexpr QByteArrayView kShowRequestHeader = ZANFOR_SHOW_HEADER;
inline constexpr qsizetype kMaxShowRequestBytes = ZANFOR_SHOW_MAX_REQUEST;

/// Gathers a request of zanfor-show (see show/ShowProtocol.h) from the pieces and
/// descriptors a connection delivers: the asker's process context.
class ShowRequestReader {
public:
    enum class State { Incomplete, Complete, Refused };

    explicit ShowRequestReader(qsizetype maxBytes = kMaxShowRequestBytes) : mMaxBytes(maxBytes) {}
    /// Once Complete or Refused, further bytes change nothing.
    State add(QByteArrayView bytes);
    /// The descriptors that came with the bytes; false when there are more than
    /// standard streams.
    bool addDescriptors(std::vector<UniqueDescriptor> &&descriptors);
    const std::optional<ProcessContext> &request() const { return mRequest; }
    std::optional<ProcessContext> takeRequest() { return std::exchange(mRequest, std::nullopt); }

private:
    State parse();
    bool takeStreams(ProcessContext &context, QByteArrayView streams);

    qsizetype mMaxBytes;
    QByteArray mBytes;
    std::vector<UniqueDescriptor> mDescriptors;
    State mState = State::Incomplete;
    std::optional<ProcessContext> mRequest;
};
