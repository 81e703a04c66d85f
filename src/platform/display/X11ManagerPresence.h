#pragma once

struct xcb_connection_t;

/// Whether a window manager runs: one holds the root's substructure redirection, or
/// names its window in _NET_SUPPORTING_WM_CHECK.
///
/// askWhetherWindowManagerRuns queues the questions, to go with the connection's next
/// flush, and returns at once, so that the answers travel while other work goes on (a
/// request to show a window is answered);
/// windowManagerRuns reads them then, already there, and keeps what they said until the
/// next ask. Without an ask before, it asks and waits itself.
void askWhetherWindowManagerRuns(xcb_connection_t *connection);
bool windowManagerRuns(xcb_connection_t *connection);
