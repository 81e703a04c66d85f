#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>

/// What a help request asks the viewer to show.
struct HelpRequest {
    QString file;
    int context = 0;
    QString title;
    /// A token of the compositor's for the viewer to come forward with; may be empty.
    QByteArray activationToken = {};

    /// Four lines: the file and the title in base64 of their UTF-8, so that nothing
    /// in them can break the frame, the context in decimal between them, and the
    /// activation token in base64. A token longer than a compositor takes is refused.
    QByteArray encode() const;
    /// The request of exactly one frame as encode() writes it; nullopt for anything else.
    static std::optional<HelpRequest> decode(QByteArrayView bytes);

    friend bool operator==(const HelpRequest &, const HelpRequest &) = default;
};

/// The most a request may take, whatever its pieces.
inline constexpr qsizetype kMaxHelpRequestBytes = 64 * 1024;

/// Gathers one request from the pieces a connection delivers, keeping no more than
/// the limit: a request may arrive in any number of pieces.
class HelpRequestReader final {
public:
    enum class State { Incomplete, Complete, Refused };

    explicit HelpRequestReader(qsizetype maxBytes = kMaxHelpRequestBytes) : mMaxBytes(maxBytes) {}
    /// Takes the next piece. Complete once the request's last line has come (what
    /// follows it is ignored), Refused when the request would be longer than the
    /// limit or is not one that decode() reads.
    State add(QByteArrayView piece);
    /// The request, once complete.
    const std::optional<HelpRequest> &request() const { return mRequest; }
    std::optional<HelpRequest> takeRequest() { return std::exchange(mRequest, std::nullopt); }

private:
    qsizetype mMaxBytes;
    QByteArray mBytes;
    int mLines = 0;
    State mState = State::Incomplete;
    std::optional<HelpRequest> mRequest;
};

/// The viewer's request socket, in the user's private runtime folder; empty when
/// there is none to be had.
QString helpSocketPath();
