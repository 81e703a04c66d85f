/*
 * Turns twip measures into whole device-independent pixels, reading the primary screen's logical
 * DPI and the application font afresh on each call.
 */
#include "ui/Twips.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr double kDefaultPoints = 9.0;

} // namespace

double layoutScale()
{
    // A font sized in pixels reports -1 here, which gives scale 1.
    const double points = QGuiApplication::font().pointSizeF();
    return points > kDefaultPoints ? points / kDefaultPoints : 1.0;
}

int twips(int value)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At 96 DPI, 3975 twips make 265 pixels with a 9-point font and 353 with a 12-point one.
    return qRound(value * dpi / 1440.0 * layoutScale());
}

QRect twipsRect(int left, int top, int width, int height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

QPoint centredTopLeft(const QSize &screenSize, const QSize &windowSize)
{
    return {screenSize.width() / 2 - windowSize.width() / 2,
            screenSize.height() / 2 - windowSize.height() / 2};
}
