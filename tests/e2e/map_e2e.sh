#!/usr/bin/env bash
# What a launcher shown by the resident has on it when it is mapped, seen by another
# client in the server's own order of events, with no window manager (where the map
# is at once the window's MapNotify): after the press the size hints are set at most
# once, and the transient and the user time are there before the map, not set after
# it; the server's time is not waited for (this server's clock is the machine's), and
# the user time is of the press, not older than a change made just before it.
# usage: map_e2e.sh ZANFOR_BINARY ZANFOR_SHOW_BINARY
set -euo pipefail
ZANFOR=$1
SHOW=$2

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require Xvfb xdotool xev xprop stdbuf

new_case_home
printf '[Settings]\nLaunch1=One,/usr/bin/true,/tmp\n' > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"

trap end_e2e_case EXIT
ZANFOR_E2E_WM=none start_x_session "$WORK"
xdotool mousemove 0 0

"$ZANFOR" --resident >/dev/null 2>&1 &
RPID=$!
PIDS+=("$RPID")
wait_resident "$RPID"

for round in 1 2; do
    # The launcher the resident has made ready, unmapped, for the next press.
    id=""
    for _ in $(seq 200); do
        id=$(xdotool search --all --pid "$RPID" --name '^Zanfor$' 2>/dev/null | tail -n1 || true)
        [ -n "$id" ] && break
        sleep 0.05
    done
    [ -n "$id" ] || fail "round $round: no launcher made ready"
    events=$WORK/events-$round
    stdbuf -oL xev -id "$id" -event property -event structure > "$events" 2>/dev/null &
    XEV=$!
    PIDS+=("$XEV")
    # xev is watching once it reports a change of the test's own to the window.
    for _ in $(seq 200); do
        xprop -id "$id" -f _ZANFOR_E2E_MARK 8s -set _ZANFOR_E2E_MARK "$round"
        grep -q _ZANFOR_E2E_MARK "$events" && break
        sleep 0.05
    done
    grep -q _ZANFOR_E2E_MARK "$events" || fail "round $round: xev does not watch the launcher"
    "$SHOW" >/dev/null 2>&1 &
    ZPID=$!
    for _ in $(seq 200); do grep -q '^MapNotify' "$events" && break; sleep 0.05; done
    grep -q '^MapNotify' "$events" || fail "round $round: the launcher was not mapped"
    # One line per event before the first map: the property's name, or MAP.
    before=$(awk '/^MapNotify/ { exit } /^PropertyNotify/ { p = 1; next }
                  p && /atom/ { sub(/.*\(/, ""); sub(/\).*/, ""); print; p = 0 }' "$events")
    after_time=$(printf '%s\n' "$before" | sed -n '/^_ZANFOR_E2E_MARK$/,$p' | tail -n +2)
    ! printf '%s\n' "$after_time" | grep -q '^_ZANFOR_SERVER_TIME$' ||
        fail "round $round: the map waited for the server's time: $after_time"
    hints=$(printf '%s\n' "$after_time" | grep -c '^WM_NORMAL_HINTS$' || true)
    [ "$hints" -le 1 ] || fail "round $round: the size hints were set $hints times between the press and the map"
    printf '%s\n' "$before" | grep -q '^WM_TRANSIENT_FOR$' || fail "round $round: no transient at the map: $before"
    printf '%s\n' "$after_time" | grep -q '^_NET_WM_USER_TIME$' ||
        fail "round $round: the press's time was not on the window at the map: $after_time"
    kill "$XEV"
    # The server's time of the last mark, set before the press.
    marked=$(awk '/^PropertyNotify/ { p = 1; next } p && /_ZANFOR_E2E_MARK/ { sub(/.*time /, ""); sub(/,.*/, ""); t = $0 }
                  { p = 0 } END { print t }' "$events")
    stamped_on=$(xprop -id "$id" _NET_WM_USER_TIME_WINDOW | grep -o '0x[0-9a-f]*' || echo "$id")
    stamp=$(xprop -id "$stamped_on" _NET_WM_USER_TIME | awk '{ print $3 }')
    [ -n "$marked" ] && [ -n "$stamp" ] && [ "$stamp" -ge "$marked" ] ||
        fail "round $round: user time '$stamp' older than the change at '$marked' before the press"
    # It takes the keyboard itself here; Esc closes it.
    for _ in $(seq 200); do [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$id" ] && break; sleep 0.05; done
    xdotool key --clearmodifiers Escape
    for _ in $(seq 200); do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.05; done
    wait "$ZPID" || fail "zanfor-show ended with $? in round $round"
done
echo "PASS: each launcher had its time, transient and one set of size hints at its map"
