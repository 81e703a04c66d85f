#pragma once

class QString;
class QTextBrowser;
class QWidget;

/// Presents the help viewer to a screen reader: its window as a window named by its
/// title, and a topic's text with each of its links as a child a listener can reach,
/// hear by name and follow (press). Call once the widgets are made.
void useHelpAccessibility(QWidget *window, QTextBrowser *topicText);

/// Tells a screen reader that a new topic is shown: the topic's text is named by its
/// title and, when it has the focus, focused again, so the new title is read as a
/// browser reads a new page.
void announceTopic(QTextBrowser *topicText, const QString &title);
