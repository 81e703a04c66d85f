#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// What a help request asks the viewer to show.
struct HelpRequest {
    QString file;
    int context = 0;
    QString title;

    QByteArray encode() const;
    static std::optional<HelpRequest> decode(const QByteArray &bytes);
};

/// The viewer's request socket: in XDG_RUNTIME_DIR, or when that is unset in a
/// private folder of the user's own; never a name in a shared folder.
QString helpSocketPath();
