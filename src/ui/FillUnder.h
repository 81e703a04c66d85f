#pragma once

#include <QColor>

#include <optional>

class QWidget;

/// The plain colour under a control that draws no background of its own: that of the
/// nearest ancestor that fills its background, when it fills it with one colour and
/// the ancestors between draw nothing there. None otherwise: a kept image of the
/// control, made on that colour, would not show what lies under it.
std::optional<QColor> plainFillUnder(const QWidget *control);
