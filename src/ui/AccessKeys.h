#pragma once

class QWidget;

/// Access keys that behave as on the old desktop, in the window and its controls
/// made so far: a command button or check box reached by its access key takes the
/// focus first, exactly as a click gives it (so its focus handlers run), and then
/// acts. A key that several controls share acts on none: each press moves the focus
/// to the next of them in tab order, a frame's caption standing for the first
/// control in the frame.
void useAccessKeys(QWidget *window);
