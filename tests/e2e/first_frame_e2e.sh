#!/usr/bin/env bash
# From the resident's map of the launcher to its first image, the main thread waits for
# no reply from the X server but those the toolkit waits for on its own: its show reads
# the window's _NET_WM_STATE and syncs, and it reads the state again when a window
# manager sets it, and asks where the window is and how wide its frame when the window
# manager moves it into the frame. With no window manager and under one, with the pointer where the launcher
# appears, so that it maps under it. The first press after the resident's start is
# left out: the toolkit loads the pointer's cursor at its first show.
# usage: first_frame_e2e.sh ZANFOR_BINARY ZANFOR_SHOW_BINARY X_WAITS_LIBRARY WM ("none" for none)
set -euo pipefail
ZANFOR=$1
SHOW=$2
WAITS_LIBRARY=$3
MANAGER=$4

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require Xvfb xdotool xlsatoms
[ "$MANAGER" = none ] || require "$MANAGER"

new_case_home
printf '[Settings]\nLaunch1=One,/usr/bin/true,/tmp\nLaunch2=Two,/usr/bin/true,/tmp\n' \
    > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"

trap end_e2e_case EXIT
ZANFOR_E2E_WM=$MANAGER start_x_session "$WORK"
xdotool mousemove 512 384

LOG=$WORK/waits
: > "$LOG"
# In a sanitizer build the sanitizer's runtime would have to come first of all libraries;
# the watcher intercepts nothing of its own.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    LD_PRELOAD=$WAITS_LIBRARY ZANFOR_X_WAITS=$LOG "$ZANFOR" --resident >/dev/null 2>&1 &
RPID=$!
PIDS+=("$RPID")
wait_resident "$RPID"

# The toolkit's own reads of the window's properties.
state_atom=$(xlsatoms -n _NET_WM_STATE | cut -f1)
frame_atom=$(xlsatoms -n _NET_FRAME_EXTENTS | cut -f1)
[ -n "$state_atom" ] && [ -n "$frame_atom" ] || fail "no atoms for _NET_WM_STATE, _NET_FRAME_EXTENTS"

for round in 1 2 3; do
    from=$(wc -l < "$LOG")
    "$SHOW" >/dev/null 2>&1 &
    ZPID=$!
    PIDS+=("$ZPID")
    id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --pid "$RPID" --name '^Zanfor$' 2>/dev/null | tail -n1 || true)
        [ -n "$id" ] && tail -n +"$((from + 1))" "$LOG" | grep -qx "P $id" && break
        sleep 0.05
    done
    [ -n "$id" ] || fail "round $round: the launcher was not shown"
    # The lines of this press from the launcher's map to its first image.
    path=$(tail -n +"$((from + 1))" "$LOG" | awk -v id="$id" '$0 == "M " id { on = 1 } on { print } on && $0 == "P " id { exit }')
    printf '%s\n' "$path" | grep -qx "M $id" || fail "round $round: no map of the launcher seen: $(tail -n +"$((from + 1))" "$LOG")"
    printf '%s\n' "$path" | grep -qx "P $id" || fail "round $round: no image put on the launcher after its map"
    waited=$(printf '%s\n' "$path" | grep '^W ' |
        grep -vx -e "W GetProperty $state_atom" -e "W GetProperty $frame_atom" -e 'W GetInputFocus' \
            -e 'W TranslateCoordinates' || true)
    [ "$round" = 1 ] || [ -z "$waited" ] || fail "round $round: waited between the map and the first image for:
$waited"
    # It has the keyboard (its own with no window manager); Esc closes it.
    for _ in $(seq 200); do [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$id" ] && break; sleep 0.05; done
    xdotool key --clearmodifiers Escape
    for _ in $(seq 200); do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.05; done
    wait "$ZPID" || fail "zanfor-show ended with $? in round $round"
done
echo "PASS: from the map to the first image nothing but the toolkit waited for the server ($MANAGER)"
