#include "ui/KeptLabel.h"

#include "ui/FillUnder.h"

#include <QPaintEvent>
#include <QTextDocument>

bool KeptLabel::keepable() const
{
    // A label shows text or a picture, never both: one with text has none. Rich text is
    // drawn from a document the label keeps laid out already; selectable text and a
    // buddy's access key are drawn from state not seen here.
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    const bool plain =
        textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    return mKeeping && !text().isEmpty() && plain && !(textInteractionFlags() & selectable) && !buddy();
}

void KeptLabel::paintEvent(QPaintEvent *event)
{
    const std::optional<QColor> fill = keepable() ? plainFillUnder(this) : std::nullopt;
    mDrewKept = false;
    if (!fill) {
        QLabel::paintEvent(event);
        return;
    }
    const Kept key{text(),
                   alignment(),
                   wordWrap(),
                   indent(),
                   margin(),
                   contentsMargins(),
                   frameStyle(),
                   lineWidth(),
                   midLineWidth(),
                   frameRect(),
                   size(),
                   palette().cacheKey(),
                   palette().currentColorGroup(),
                   foregroundRole(),
                   isEnabled(),
                   layoutDirection(),
                   font(),
                   style(),
                   fill->rgba(),
                   devicePixelRatioF()};
    mDrewKept = mKept.paintRedirected(this, event->region(), key, *fill,
                                      [this, event] { QLabel::paintEvent(event); });
}

QPaintDevice *KeptLabel::redirected(QPoint *offset) const
{
    if (QPaintDevice *making = mKept.redirection(offset))
        return making;
    return QLabel::redirected(offset);
}
