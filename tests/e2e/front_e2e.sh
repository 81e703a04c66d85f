#!/usr/bin/env bash
# A press of the hotkey while the resident's launcher is open, after the user has
# worked in another window: the launcher comes back with the keyboard focus, as a
# fresh one would. Under an X window manager (openbox, or herbstluftwm, which grants
# the focus to direct user actions only) or nested sway, which gives no activation
# token to a program it did not start (as another user: sway refuses root). Under
# sway a press with a token the compositor gave activates the launcher through
# xdg_activation_v1 too, the token sent by the resident itself; a token sway does not
# honour brings it back all the same, Configure gives the launcher the keyboard back
# when it closes after another window had it, and F1 brings a help viewer that runs
# already forward with a token the launcher asked for.
# Exits 77 (skipped) when the window manager is not installed.
# usage: front_e2e.sh ZANFOR_BINARY ZANFOR_SHOW_BINARY openbox|herbstluftwm|sway [TOKEN_BINARY]
# (TOKEN_BINARY prints a fresh activation token of the compositor's; needed for sway)
set -euo pipefail
ZANFOR=$1
SHOW=$2
MODE=$3
TOKEN=${4:-}

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
if [ "$MODE" = sway ]; then
    require sway swaymsg foot Xvfb /usr/bin/python3 setpriv xdotool
else
    require "$MODE" Xvfb xdotool xprop xev xmessage
fi

WORK=$(mktemp -d)
chmod 755 "$WORK"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$TMPDIR" "$WORK/bin"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
printf '[Settings]\nLaunch1=One,/usr/bin/true,/tmp\n' > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
# As installed, and where another user can reach them.
cp "$ZANFOR" "$(dirname "$ZANFOR")/zanfor-open" "$SHOW" "$WORK/bin/"
[ "$MODE" != sway ] || cp "$(dirname "$ZANFOR")/zanfor-help" "$(dirname "$ZANFOR")/ZANFOR.HLP" "$WORK/bin/"
[ "$MODE" != sway ] || cp "$TOKEN" "$WORK/bin/activation-token"
chmod -R a+rX "$WORK/bin"
ZANFOR=$WORK/bin/zanfor SHOW=$WORK/bin/zanfor-show TOKEN=$WORK/bin/activation-token
# The programs may run as another user, who cannot enter a build in a closed folder.
cd "$WORK"

trap end_e2e_case EXIT
# until CHECK...: runs the check every 50 ms until it holds; fails after 10 s.
until_true() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    return 1
}

if [ "$MODE" = sway ]; then
    # A private Xvfb under sway's X11 backend, sway and its clients as one user.
    ZANFOR_E2E_WM=none start_x_session "$WORK"
    as_user=(env)
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
        as_user=(setpriv --reuid 65534 --regid 65534 --clear-groups env)
    fi
    # As a user who wants a launcher's token to bring a window forward sets it (the
    # default only marks the window urgent).
    printf 'output * resolution 800x600\nfocus_on_window_activation focus\n' > "$WORK/sway.conf"
    chmod 644 "$WORK/sway.conf"
    "${as_user[@]}" WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$WORK/sway.conf" > "$WORK/sway.log" 2>&1 & PIDS+=($!)
    until_true compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" >/dev/null || fail "sway did not start: $(tail -n3 "$WORK/sway.log")"
    SOCKET=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n1)")
    until_true compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*" >/dev/null || fail "sway has no IPC socket"
    IPC=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*" | head -n1)
    client=("${as_user[@]}" -u DISPLAY WAYLAND_DISPLAY="$SOCKET" QT_QPA_PLATFORM=wayland)
    # A fresh token, as the user's launcher gets one for zanfor-show.
    fresh_token() { "${client[@]}" "$TOKEN"; }
    # focused_field FIELD: that field of the node that has the focus.
    focused_field() {
        "${as_user[@]}" SWAYSOCK="$IPC" swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def focused(node):
    if node.get("focused"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = focused(child)
        if found:
            return found
print((focused(json.load(sys.stdin)) or {}).get(sys.argv[1]))' "$1"
    }
    focused_pid() { focused_field pid; }
    # Keys reach sway through its output window on the X server, which has no window
    # manager: the X focus follows the pointer.
    sway_keys() {
        local output
        output=$(xwininfo -root -children | awk '/ 800x600+/ { print $1; exit }')
        [ -n "$output" ] || fail "sway's output window is not there"
        xdotool mousemove --window "$output" 400 300
        for k in "$@"; do xdotool key "$k"; sleep 0.2; done
    }
    other_window() { "${client[@]}" foot -T OTHER /bin/sh >/dev/null 2>&1 & PIDS+=($!); }
    focused_name_is() { [ "$("${as_user[@]}" SWAYSOCK="$IPC" swaymsg -t get_tree | grep -c "\"name\": \"$1\"")" -gt 0 ]; }
else
    if [ "$MODE" = herbstluftwm ]; then
        # Its usual set-up: new windows take the focus, the focus is not stolen.
        mkdir -p "$XDG_CONFIG_HOME/herbstluftwm"
        printf '#!/bin/sh\nherbstclient rule focus=on\nherbstclient set focus_stealing_prevention true\n' \
            > "$XDG_CONFIG_HOME/herbstluftwm/autostart"
        chmod +x "$XDG_CONFIG_HOME/herbstluftwm/autostart"
    fi
    ZANFOR_E2E_WM=$MODE start_x_session "$WORK"
    if [ "$MODE" = herbstluftwm ]; then
        until_true eval 'herbstclient list_rules 2>/dev/null | grep -q focus=on' || fail "herbstluftwm is not set up"
    fi
    client=(env)
    fresh_token() { true; }
    focused_pid() { xdotool getactivewindow getwindowpid 2>/dev/null || true; }
    other_window() { xmessage -name OTHER "another window" >/dev/null 2>&1 & PIDS+=($!); }
fi

# The resident's protocol traced: what it asked of the compositor and what it got. It
# was started with a token of its own, as from a desktop's launcher, long spent.
START_TOKEN=zanfor-start-token-spent
"${client[@]}" WAYLAND_DEBUG=1 XDG_ACTIVATION_TOKEN=$START_TOKEN "$ZANFOR" --resident >/dev/null 2> "$WORK/trace" &
RPID=$!; PIDS+=($RPID)
until_true test -S "$XDG_RUNTIME_DIR/zanfor-resident.socket" || fail "the resident does not listen"
# The pid of the resident as the compositor or X sees it (setpriv and env exec).
resident_focused() { [ "$(focused_pid)" = "$RPID" ]; }

echo "1. The first press shows the launcher with the focus"
# The resident listens before its toolkit is up; until then a press is served by a
# fresh zanfor, which is closed again.
for _ in $(seq 10); do
    token=$(fresh_token) || fail "no activation token"
    XDG_ACTIVATION_TOKEN=$token "${client[@]}" "$SHOW" >/dev/null 2>&1 & ASKER=$!; PIDS+=($ASKER)
    until_true eval '[ -n "$(focused_pid)" ] && [ "$(focused_pid)" != None ]' || fail "no launcher got the focus"
    resident_focused && break
    kill "$ASKER"; wait "$ASKER" 2>/dev/null || true
    until_true eval '! kill -0 $(focused_pid) 2>/dev/null' || true
done
until_true resident_focused || fail "the launcher did not get the focus"
# activated_with TOKEN: the trace shows the resident's request to activate a surface
# with that token, and the keyboard entering that surface after it.
activated_with() {
    awk -v request="activate(\"$1\", wl_surface@" '
        !surface && index($0, request) { s = substr($0, index($0, request) + length(request)); sub(/\).*/, "", s); surface = s; next }
        surface && /wl_keyboard@[0-9]+\.enter\(/ && index($0, "wl_surface@" surface ",") { found = 1; exit }
        END { exit !found }' "$WORK/trace"
}
if [ "$MODE" = sway ]; then
    until_true activated_with "$token" || fail "the launcher was not activated with the press's token"
fi

echo "2. After work in another window, a press brings the launcher back with the focus"
other_window
until_true eval '! resident_focused' || fail "the other window did not get the focus"
if [ "$MODE" != sway ]; then
    xdotool key --clearmodifiers a
    xev -root -event property > "$WORK/root-events" 2>/dev/null & PIDS+=($!)
    sleep 0.3
fi
status=0
DESKTOP_STARTUP_ID="zanfor-front_TIME$(date +%s)" timeout 5 "${client[@]}" "$SHOW" || status=$?
[ "$status" = 0 ] || fail "the second press ended with $status"
until_true resident_focused || fail "the launcher did not come back with the focus"
if [ "$MODE" != sway ]; then
    window=$(xdotool getactivewindow)
    xprop -id "$window" _NET_STARTUP_ID | grep -q '"zanfor-front_TIME' ||
        fail "not the new startup id: $(xprop -id "$window" _NET_STARTUP_ID)"
    until_true grep -q _NET_STARTUP_INFO_BEGIN "$WORK/root-events" || fail "the new startup id was not completed"
    ! xprop -id "$window" _NET_WM_STATE | grep -q DEMANDS_ATTENTION || fail "only marked urgent"
fi

if [ "$MODE" = sway ]; then
    echo "2b. After work in another window, a press with a token brings it back through activation"
    other_window
    until_true eval '! resident_focused' || fail "the other window did not get the focus"
    token=$(fresh_token) || fail "no activation token"
    maps_before=$(grep -c 'xdg_wm_base@[0-9]*\.get_xdg_surface(' "$WORK/trace")
    status=0
    XDG_ACTIVATION_TOKEN=$token timeout 5 "${client[@]}" "$SHOW" || status=$?
    [ "$status" = 0 ] || fail "the press with a token ended with $status"
    until_true resident_focused || fail "the launcher did not come back with the focus"
    until_true activated_with "$token" || fail "the launcher was not activated with the press's token"
    # The token brought it, not a fresh map.
    [ "$(grep -c 'xdg_wm_base@[0-9]*\.get_xdg_surface(' "$WORK/trace")" = "$maps_before" ] ||
        fail "the launcher was mapped afresh"
fi

echo "3. The launcher ends its first asker"
if [ "$MODE" = sway ]; then
    kill "$ASKER"
else
    xdotool key --clearmodifiers Escape
    for _ in $(seq 100); do kill -0 "$ASKER" 2>/dev/null || break; sleep 0.05; done
    status=0; wait "$ASKER" || status=$?
    [ "$status" = 0 ] || fail "the first asker ended with $status"
fi

if [ "$MODE" = sway ]; then
    echo "4. A press without a token: a new launcher, and no token of the resident's own start spent on it"
    until_true eval '! resident_focused' || fail "the launcher stayed"
    "${client[@]}" "$SHOW" >/dev/null 2>&1 & ASKER=$!; PIDS+=($ASKER)
    until_true resident_focused || fail "the new launcher did not get the focus"
    ! grep -q "activate(\"$START_TOKEN\"" "$WORK/trace" || fail "the resident spent the token of its own start"

    echo "5. After work in another window, a press with a token sway does not honour brings it back all the same"
    other_window
    until_true eval '! resident_focused' || fail "the other window did not get the focus"
    status=0
    XDG_ACTIVATION_TOKEN=anything-stale timeout 5 "${client[@]}" "$SHOW" || status=$?
    [ "$status" = 0 ] || fail "the press with a stale token ended with $status"
    until_true resident_focused || fail "the launcher stayed behind after a press with a stale token"

    echo "6. Configure, brought back by a press after work in another window, gives the launcher the keyboard when it closes"
    sway_keys alt+o
    until_true eval '[ "$(focused_field name)" = Configure ]' || fail "Configure did not open with the focus"
    other_window
    until_true eval '! resident_focused' || fail "the other window did not get the focus"
    status=0
    timeout 5 "${client[@]}" "$SHOW" || status=$?
    [ "$status" = 0 ] || fail "the press over Configure ended with $status"
    until_true eval '[ "$(focused_field name)" = Configure ]' || fail "Configure did not come back with the focus"
    sway_keys Escape
    until_true eval 'resident_focused && [ "$(focused_field name)" = Zanfor ]' ||
        fail "closing Configure left the focus on $(focused_field name)"

    echo "7. After work in another window, a second F1 brings the help viewer that runs already forward"
    sway_keys F1
    until_true eval '[ "$(focused_field app_id)" = zanfor-help ]' || fail "help did not open with the focus"
    VIEWER=$(focused_pid); PIDS+=("$VIEWER")
    other_window
    until_true eval '[ "$(focused_field app_id)" != zanfor-help ]' || fail "the other window did not get the focus"
    status=0
    timeout 5 "${client[@]}" "$SHOW" || status=$?
    [ "$status" = 0 ] || fail "the press after help ended with $status"
    until_true resident_focused || fail "the launcher did not come back with the focus"
    sway_keys F1
    until_true eval '[ "$(focused_pid)" = "$VIEWER" ]' ||
        fail "the second help request left the focus on $(focused_field name) ($(focused_field app_id))"
fi
echo "PASS ($MODE)"
