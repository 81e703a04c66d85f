#pragma once

struct xcb_connection_t;

/// Whether a window manager runs: one holds the root's substructure redirection, or
/// names its window in _NET_SUPPORTING_WM_CHECK.
///
/// askWhetherWindowManagerRuns queues the questions, to go with the connection's next
/// flush, and returns at once, so that the answers travel while other work goes on (a
/// request to show a window is answered);
/// windowManagerRuns says what the answers said once the connection has read them, and
/// until then what the answers before them said: it waits only when there were none.
/// knowWhetherWindowManagerRuns asks and waits for the answers: for a time nobody
/// waits, so that a show has answers to go by.
void askWhetherWindowManagerRuns(xcb_connection_t *connection);
bool windowManagerRuns(xcb_connection_t *connection);
void knowWhetherWindowManagerRuns(xcb_connection_t *connection);
