#pragma once

class QAbstractItemView;
class QLabel;
class QString;
class QWidget;

/// What a screen reader is told about Zanfor's windows, beyond what each control
/// says of itself.

/// A list that takes the focus tells the screen reader about its current item after
/// the list itself, so that the item Enter would start is what is read: the toolkit
/// says the item first and the list last, and a reader reads the last.
void announceCurrentItemOnFocus(QAbstractItemView *list);

/// A box that takes the focus is announced by its focus alone: the toolkit says the
/// caret's move (from selecting the box's text) first, after which a reader reads only
/// the key that was pressed.
void announceFocusBeforeCaret(QWidget *box);

/// Presents a notice (the copyright lines) as the window's footer rather than as a
/// label: a reader reads a window's free-standing labels when it becomes active, and
/// the notice would be heard in place of the banner.
void presentAsFooter(QLabel *note);

/// The name a caption gives the control it labels: without its access-key marker
/// and its closing colon ("&Launch List:" names "Launch List").
QString nameFromCaption(const QString &caption);
