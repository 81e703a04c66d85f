#pragma once

/// Text boxes as a screen reader reads them: a box's text has no formatting, so its
/// attributes are one run over the whole text. The toolkit's own interface reports a
/// run of no length at each offset, and a reader that speaks a box run by run (Orca)
/// then drops its last character ("Termina" for "Terminal").
/// Installed once for the process; every text box made after or before is presented
/// this way from the next time a reader asks for it.
void presentTextBoxesWhole();
