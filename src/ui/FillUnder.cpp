#include "ui/FillUnder.h"

#include <QGroupBox>
#include <QWidget>

std::optional<QColor> plainFillUnder(const QWidget *control)
{
    for (const QWidget *under = control->parentWidget(); under; under = under->parentWidget()) {
        if (under->autoFillBackground()) {
            const QBrush fill = under->palette().brush(under->backgroundRole());
            if (fill.style() != Qt::SolidPattern)
                return std::nullopt;
            return fill.color();
        }
        // A group box draws its frame and caption at its edges, never under the
        // controls inside it; any other widget between might draw anything.
        if (!qobject_cast<const QGroupBox *>(under) || under->isWindow())
            return std::nullopt;
    }
    return std::nullopt;
}
