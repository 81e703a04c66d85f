#pragma once

#include "ui/ADD.h"

#include <QApplication>

#include <algorithm>

/// Whether the item editor exists now (made by a first use, gone once unloaded): the
/// program itself never needs to ask.
inline bool editorExists()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.cbegin(), widgets.cend(),
                       [](const QWidget *widget) { return qobject_cast<const frmAdd *>(widget) != nullptr; });
}
