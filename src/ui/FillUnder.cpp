#include "ui/FillUnder.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QWidget>

namespace {

// A group box draws its frame and caption at its edges and a scroll area its frame,
// never under the controls inside them; a scroll area's scroll bar sits in a holder of
// its own that draws nothing. Any other widget between might draw anything.
bool drawsNothingUnderChildren(const QWidget *under)
{
    if (under->isWindow())
        return false;
    if (qobject_cast<const QGroupBox *>(under) || qobject_cast<const QAbstractScrollArea *>(under))
        return true;
    const QString name = under->objectName();
    return qobject_cast<const QAbstractScrollArea *>(under->parentWidget()) &&
           (name == u"qt_scrollarea_vcontainer" || name == u"qt_scrollarea_hcontainer");
}

} // namespace

std::optional<QColor> plainFillUnder(const QWidget *control)
{
    for (const QWidget *under = control->parentWidget(); under; under = under->parentWidget()) {
        if (under->autoFillBackground()) {
            const QBrush fill = under->palette().brush(under->backgroundRole());
            if (fill.style() != Qt::SolidPattern)
                return std::nullopt;
            return fill.color();
        }
        if (!drawsNothingUnderChildren(under))
            return std::nullopt;
    }
    return std::nullopt;
}
