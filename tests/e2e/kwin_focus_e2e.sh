#!/usr/bin/env bash
# kwin_x11 at its high focus stealing prevention, after the user has worked in another
# window: a fresh launcher shown by the resident for a press of the hotkey gets the
# focus, as the bring-back of an open one does, and is not left demanding attention.
# Exits 77 (skipped) when kwin_x11 is not installed.
# usage: kwin_focus_e2e.sh ZANFOR_BINARY ZANFOR_SHOW_BINARY
set -euo pipefail
ZANFOR=$1
SHOW=$2

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require kwin_x11 Xvfb xdotool xprop xmessage

new_case_home
printf '[Settings]\nLaunch1=One,/usr/bin/true,/tmp\n' > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
printf '[Windows]\nFocusStealingPreventionLevel=3\n' > "$XDG_CONFIG_HOME/kwinrc"

trap end_e2e_case EXIT

ZANFOR_E2E_WM=none start_x_session "$WORK"
env KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb kwin_x11 --replace >"$WORK/kwin.log" 2>&1 &
WMPID=$!
window_manager_announced || fail "kwin_x11 did not start"

"$ZANFOR" --resident >/dev/null 2>&1 &
PIDS+=($!)
wait_resident "${PIDS[-1]}"
xmessage -name other OTHER >/dev/null 2>&1 &
PIDS+=($!)
wait_window OTHER

for round in 1 2; do
    # The user works in the other window, then presses the hotkey.
    xdotool windowactivate --sync "$(xdotool search --name '^OTHER$' | head -n1)"
    xdotool key --clearmodifiers shift
    "$SHOW" >/dev/null 2>&1 &
    ZPID=$!
    id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name '^Zanfor$' 2>/dev/null | tail -n1 || true)
        [ -n "$id" ] && [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] && break
        sleep 0.05
    done
    [ -n "$id" ] && [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] ||
        fail "round $round: the launcher (${id:-not shown}) is not active: $(xprop -id "${id:-0}" _NET_WM_STATE 2>&1)"
    ! xprop -id "$id" _NET_WM_STATE | grep -q DEMANDS_ATTENTION || fail "round $round: the launcher demands attention"
    sleep 0.2
    xdotool key --clearmodifiers Escape
    for _ in $(seq 100); do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.05; done
    wait "$ZPID" || fail "zanfor-show ended with $? in round $round"
done
echo "PASS: each fresh launcher had the focus under kwin_x11 at high focus stealing prevention"
