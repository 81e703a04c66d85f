#pragma once

/// The toolkit queues the Expose of a window and delivers it only once it has handled
/// every X event read with it, some of which ask the server again and wait (the
/// pointer's entering a window mapped under it asks twice about the input devices):
/// a window's first frame waits behind them. Once this is called, a window being
/// shown (not yet exposed) is delivered its Expose as it is read, and so painted then,
/// when nothing the toolkit queued before it is still waiting; every other Expose
/// goes the toolkit's way. On X only.
void paintShownWindowsAtTheirExpose();
