#include "ui/ScaledIndicatorStyle.h"

#include "ui/Twips.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

class ScaledIndicatorStyle final : public QProxyStyle {
public:
    // The scale of the layout it was made for: a window keeps its size.
    ScaledIndicatorStyle(QStyle *base, double scale) : QProxyStyle(base), mScale(scale) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int usual = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return qRound(usual * mScale);
        default:
            return usual;
        }
    }

private:
    double mScale;
};

} // namespace

void scaleIndicatorWithFont(QWidget *button)
{
    if (layoutScale() <= 1.0)
        return; // the style's own size is the usual font's
    // A fresh base of the program's style: the proxy owns it.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    auto *style = new ScaledIndicatorStyle(base, layoutScale());
    style->setParent(button);
    button->setStyle(style);
}
