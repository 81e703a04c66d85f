#include "ui/SystemColours.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

void setRoles(QPalette &palette, QPalette::ColorGroup group, const QColor &text)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    palette.setColor(group, QPalette::Window, kWindowGrey);
    palette.setColor(group, QPalette::Button, kWindowGrey);
    palette.setColor(group, QPalette::Base, white);
    palette.setColor(group, QPalette::AlternateBase, white);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::BrightText, white);
    palette.setColor(group, QPalette::PlaceholderText, QColor(96, 96, 96));
    palette.setColor(group, QPalette::Light, white);
    palette.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(group, QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(group, QPalette::Shadow, black);
    palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(group, QPalette::HighlightedText, white);
    palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(group, QPalette::ToolTipText, black);
    palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
    palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
}

} // namespace

QPalette classicPalette()
{
    QPalette palette;
    setRoles(palette, QPalette::Active, QColor(0, 0, 0));
    setRoles(palette, QPalette::Inactive, QColor(0, 0, 0));
    // 96 grey reads at 3.2:1 on the grey and 5.9:1 on white.
    setRoles(palette, QPalette::Disabled, QColor(96, 96, 96));
    return palette;
}

void useClassicStyle()
{
    if (qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"))
        return;
    // Built into the toolkit: no style plugin is searched for. Unlike the default
    // style it draws its arrows and frames itself, without image files to read at
    // the first paint.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
}
