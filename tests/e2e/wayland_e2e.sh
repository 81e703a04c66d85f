#!/usr/bin/env bash
# Runs the real binaries as Wayland clients of weston, with no X display in their
# environment: the headless backend shows that the launcher maps its window, and
# weston's X11 backend, nested in a private Xvfb, passes real key events through,
# to a launcher started cold and to those of a resident Zanfor; weston offers no
# activation protocol, so a dialog closing after another window had the keyboard gives
# it back to its parent by mapping the parent afresh.
# usage: wayland_e2e.sh ZANFOR_BINARY HELP_BINARY PROBE_BINARY ZANFOR_SHOW_BINARY
set -euo pipefail
ZANFOR=$1
HELP=$2
PROBE=$3
SHOW=$4

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
new_case_home "item dir"
export ZANFOR_PROBE_OUT=$WORK/report
printf '[Settings]\nTaskman.exe=%s\nLaunch1=Probe,%s,%s\n' "$PROBE" "$PROBE" "$WORK/item dir" \
    > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"

require weston weston-flower Xvfb openbox xdotool xwininfo
cleanup() {
    kill "${ZPID:-}" "${RPID:-}" "${OTHER:-}" "${HEADLESS:-}" "${NESTED:-}" 2>/dev/null || true
    stop_x_session
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# start_weston SOCKET ARGS...: a compositor on that socket name; prints its pid.
start_weston() {
    local socket=$1; shift
    weston --socket="$socket" --idle-time=0 --width=800 --height=600 "$@" > "$WORK/$socket.log" 2>&1 &
    echo $!
}

wait_socket() {
    for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$1" ] && return 0; sleep 0.05; done
    fail "weston did not open $1: $(tail -n3 "$WORK/$1.log")"
}

# as_wayland_client SOCKET PROGRAM ARGS...: no X display, the toolkit's Wayland
# platform, and the protocol traced to $WORK/trace.
as_wayland_client() {
    local socket=$1; shift
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=1 "$@" \
        >/dev/null 2> "$WORK/trace" &
    ZPID=$!
}

# wait_mapped TITLE: the trace shows a toplevel of that title, its configure from
# the compositor, and a buffer attached after it: the window is on the screen.
wait_mapped() {
    local title=$1
    for _ in $(seq 200); do
        if awk -v title="set_title(\"$title\")" '
            index($0, title) { titled = 1 }
            titled && /xdg_toplevel@[0-9]+\.configure\(/ { configured = 1 }
            configured && /-> wl_surface@[0-9]+\.attach\(wl_buffer@/ { found = 1; exit }
            END { exit !found }' "$WORK/trace"; then
            return 0
        fi
        kill -0 "$ZPID" 2>/dev/null || fail "the program ended before '$title' was shown"
        sleep 0.05
    done
    fail "no window '$title' was shown: $(grep -c . "$WORK/trace") lines of trace"
}

expect_exit() {
    local want=$1 status=0
    for _ in $(seq 100); do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.05; done
    wait "$ZPID" || status=$?
    [ "$status" = "$want" ] || fail "ended with $status, expected $want"
}

echo "1. Headless: the launcher and the help viewer show their windows"
HEADLESS=$(start_weston wayland-headless --backend=headless-backend.so)
wait_socket wayland-headless
as_wayland_client wayland-headless "$ZANFOR"
wait_mapped Zanfor
kill "$ZPID"; expect_exit 143
grep -q 'set_app_id("io.github.zanfor.zanfor")' "$WORK/trace" || fail "the launcher is not known by its desktop entry"
as_wayland_client wayland-headless "$HELP" --title "Shown on Wayland"
wait_mapped "Shown on Wayland"
# Known by its own name, so that a window rule for the launcher is not one for help.
grep -q 'set_app_id("zanfor-help")' "$WORK/trace" || fail "help is not known as zanfor-help"
kill "$ZPID"; expect_exit 143

echo "2. A compositor that is not there: one line and status 1"
for program in "$ZANFOR" "$HELP"; do
    status=0
    err=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-none "$program" 2>&1) || status=$?
    [ "$status" = 1 ] || fail "$(basename "$program") ended with $status"
    [ "$err" = "$(basename "$program"): cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY) is reachable" ] ||
        fail "$(basename "$program") said: $err"
done

echo "3. Nested in X: keys reach the launcher; Tab then Enter starts item 1"
start_x_session "$WORK"
NESTED=$(start_weston wayland-nested --backend=x11-backend.so --use-pixman)
wait_socket wayland-nested
as_wayland_client wayland-nested "$ZANFOR"
wait_mapped Zanfor
output=""
for _ in $(seq 200); do
    output=$(xwininfo -root -tree 2>/dev/null | awk '/"Weston Compositor/ { print $1 }' | head -n1 || true)
    [ -n "$output" ] && break
    sleep 0.05
done
[ -n "$output" ] || fail "weston's output window did not appear"
xdotool windowactivate --sync "$output"
xdotool mousemove --window "$output" 400 300
for _ in $(seq 100); do grep -q 'wl_keyboard@[0-9]*\.enter(' "$WORK/trace" && break; sleep 0.05; done
grep -q 'wl_keyboard@[0-9]*\.enter(' "$WORK/trace" || fail "the launcher never had the keyboard"
for k in Tab Return; do xdotool key "$k"; sleep 0.25; done
for _ in $(seq 100); do [ -f "$ZANFOR_PROBE_OUT" ] && break; sleep 0.05; done
[ -f "$ZANFOR_PROBE_OUT" ] || fail "the item was not started"
expect_exit 0
grep -qx "cwd=$WORK/item dir" "$ZANFOR_PROBE_OUT" || fail "wrong directory: $(cat "$ZANFOR_PROBE_OUT")"

echo "4. Nested, through a resident: each launcher is shown and takes keys, and ends its asker; a press"
echo "   with a token while one is open maps it afresh"
rm -f "$ZANFOR_PROBE_OUT"
as_wayland_client wayland-nested "$ZANFOR" --resident
RPID=$ZPID
wait_socket zanfor-resident.socket
# keyboard_entered N: the resident's windows have had the keyboard N times.
keyboard_entered() {
    for _ in $(seq 100); do
        [ "$(grep -c 'wl_keyboard@[0-9]*\.enter(' "$WORK/trace")" -ge "$1" ] && return 0
        sleep 0.05
    done
    fail "launcher $1 of the resident never had the keyboard"
}
ask() { env -u DISPLAY WAYLAND_DISPLAY=wayland-nested "$SHOW" >/dev/null 2>&1 & ZPID=$!; }
# The resident listens before its toolkit is up, and a press it cannot answer in time
# is served by a fresh zanfor (not traced here), which is closed again.
for _ in $(seq 5); do
    ask
    for _ in $(seq 60); do
        [ "$(grep -c 'wl_keyboard@[0-9]*\.enter(' "$WORK/trace")" -ge 1 ] && break 2
        sleep 0.05
    done
    kill "$ZPID"; wait "$ZPID" 2>/dev/null || true
done
keyboard_entered 1
for k in Tab Return; do xdotool key "$k"; sleep 0.25; done
for _ in $(seq 100); do [ -f "$ZANFOR_PROBE_OUT" ] && break; sleep 0.05; done
[ -f "$ZANFOR_PROBE_OUT" ] || fail "the resident's launcher did not start the item"
expect_exit 0
ask
keyboard_entered 2
# A press with a token while it is open: weston has no activation protocol to send it
# with, so the launcher is mapped afresh, and has the keyboard again.
status=0
XDG_ACTIVATION_TOKEN=zanfor-token-for-weston WAYLAND_DISPLAY=wayland-nested timeout 5 \
    env -u DISPLAY "$SHOW" >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || fail "the press while the launcher was open ended with $status"
keyboard_entered 3
xdotool key Escape
expect_exit 0
kill -0 "$RPID" || fail "the resident did not outlive its launchers"

echo "5. Nested, through a resident: Configure, brought back by a press after another window had the"
echo "   keyboard, gives the launcher the keyboard when it closes"
# focused_title: the title of the resident's window that has the keyboard, from the
# trace (a surface's latest toplevel and title; the last enter or leave); empty when
# none of its windows has it.
focused_title() {
    awk '
        function object(kind) { match($0, kind "@[0-9]+"); return substr($0, RSTART, RLENGTH) }
        /-> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ { x = object("xdg_surface"); surface_of[x] = object("wl_surface") }
        /-> xdg_surface@[0-9]+\.get_toplevel\(/ { toplevel_of[object("xdg_toplevel")] = surface_of[object("xdg_surface")] }
        /-> xdg_toplevel@[0-9]+\.set_title\(/ {
            t = $0; sub(/.*set_title\("/, "", t); sub(/"\).*/, "", t); title[toplevel_of[object("xdg_toplevel")]] = t }
        /wl_keyboard@[0-9]+\.enter\(/ { sub(/^.*wl_keyboard@[0-9]+\.enter\(/, ""); focus = object("wl_surface") }
        /wl_keyboard@[0-9]+\.leave\(/ { focus = "" }
        END { if (focus != "") print title[focus] }' "$WORK/trace"
}
until_focused() {
    for _ in $(seq 200); do [ "$(focused_title)" = "$1" ] && return 0; sleep 0.05; done
    return 1
}
ask
until_focused Zanfor || fail "the launcher did not get the keyboard (it is on '$(focused_title)')"
xdotool key alt+o
until_focused Configure || fail "Configure did not open with the keyboard"
env -u DISPLAY WAYLAND_DISPLAY=wayland-nested weston-flower >/dev/null 2>&1 & OTHER=$!
until_focused "" || fail "the other window did not get the keyboard"
status=0
WAYLAND_DISPLAY=wayland-nested timeout 5 env -u DISPLAY "$SHOW" >/dev/null 2>&1 || status=$?
[ "$status" = 0 ] || fail "the press over Configure ended with $status"
until_focused Configure || fail "Configure did not come back with the keyboard"
xdotool key Escape
until_focused Zanfor || fail "closing Configure left the keyboard on '$(focused_title)' (empty: another window)"
xdotool key Escape
expect_exit 0

echo "PASS"
