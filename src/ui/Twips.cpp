#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

int twips(int value)
{
    static const double dpi =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInch() : 96.0;
    return qRound(value * dpi / 1440.0);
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
