#pragma once

/// Makes every message box of the program a window: modal over the active window, in
/// the classic colours, with the old styles' icons and buttons.
void useMessageBoxWindows();
