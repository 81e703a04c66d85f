#pragma once

class QTextBrowser;
class QWidget;

/// Presents the help viewer to a screen reader: its window as a window named by its
/// title, and a topic's text with each of its links as a child a listener can reach,
/// hear by name and follow (press). Call once the widgets are made.
void useHelpAccessibility(QWidget *window, QTextBrowser *topicText);
