#!/usr/bin/env bash
# With no window manager (a kiosk, a bare xinit) nobody hands out the keyboard: the
# launcher and each dialog must take it when they appear, and a closed dialog must
# give it back to the window it was over. The pointer is kept off the windows, where
# the server's default focus (the window under the pointer) would hide the fault.
# Started cold, or with zanfor-show given, through the resident.
# usage: nowm_focus_e2e.sh ZANFOR_BINARY [ZANFOR_SHOW_BINARY]
set -euo pipefail
ZANFOR=$1
SHOW=${2:-}

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require Xvfb xdotool

new_case_home
printf '[Settings]\nLaunch1=One,/usr/bin/true,/tmp\n' > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"

trap end_e2e_case EXIT

ZANFOR_E2E_WM=none start_x_session "$WORK"
xdotool mousemove 0 0

# focused TITLE: until a viewable window of that title has the keyboard, untouched by
# the test; fails after 10 s, naming where the keyboard is.
focused() {
    local id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 || true)
        [ -n "$id" ] && [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$id" ] && { sleep 0.2; return 0; }
        sleep 0.05
    done
    fail "'$1' (${id:-not shown}) does not have the keyboard; $(xdotool getwindowfocus 2>&1 || true) has it"
}
key() { xdotool key --clearmodifiers "$1"; sleep 0.25; }

LAUNCHER=$ZANFOR
if [ -n "$SHOW" ]; then
    LAUNCHER=$SHOW
    "$ZANFOR" --resident >/dev/null 2>&1 &
    PIDS+=($!)
    wait_resident "${PIDS[-1]}"
fi

for round in 1 2; do
    "$LAUNCHER" >/dev/null 2>&1 &
    ZPID=$!
    focused Zanfor
    # Keys reach it: its access key opens Configure.
    key alt+o
    focused Configure
    key alt+a
    focused Add
    key alt+b
    focused Open
    key Escape
    focused Add
    key Escape
    focused Configure
    key alt+d
    focused "Delete Item"
    key Escape
    focused Configure
    key Escape
    focused Zanfor
    key Escape
    for _ in $(seq 100); do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.05; done
    wait "$ZPID" || fail "zanfor ended with $? in round $round"
done
echo "PASS: each window had the keyboard without a window manager"
