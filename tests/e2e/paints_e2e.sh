#!/usr/bin/env bash
# The launcher's first frame is its last, in a real X server: through the resident, a
# show paints the whole window once and no part of it again, new or kept, soon after
# the last show or once the focus had gone, with no window manager and under openbox. The offscreen platform cannot show the fault: it delivers the window's
# expose after the repaints its controls ask for when shown, where a server's expose
# comes first and those repaints make a second full paint.
# usage: paints_e2e.sh TST_RESIDENT_BINARY
set -euo pipefail
TEST=$1

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require Xvfb openbox xprop

new_case_home

trap end_e2e_case EXIT

for manager in none openbox; do
    ZANFOR_E2E_WM=$manager start_x_session "$WORK"
    QT_QPA_PLATFORM=xcb "$TEST" aShowPaintsTheLauncherWholeOnce >"$WORK/out" 2>&1 ||
        { cat "$WORK/out"; fail "a show painted the launcher or a part of it more than once (window manager: $manager)"; }
    stop_x_session
    WMPID=
done
echo "PASS: each show painted the launcher whole once and no part again, with no window manager and under openbox"
