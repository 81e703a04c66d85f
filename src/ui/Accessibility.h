#pragma once

class QString;
class QWidget;

/// What a screen reader is told about Zanfor's windows, beyond what each control
/// says of itself.

/// Leaves a control out of what a screen reader reads, for a copy drawn only for its
/// look (the banner's embossing shadows): its window no longer lists it as a child.
void hideFromAccessibility(QWidget *control);

/// The name a caption gives the control it labels: without its access-key marker
/// and its closing colon ("&Launch List:" names "Launch List").
QString nameFromCaption(const QString &caption);
