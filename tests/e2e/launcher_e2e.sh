#!/usr/bin/env bash
# Drives the real zanfor binary in its own Xvfb with real key events (xdotool):
# started cold, or, given zanfor-show, through a resident Zanfor, where the same
# cases run and then those of the resident alone; with "socket", that resident is
# started by the first press, as a systemd socket unit starts it.
# usage: launcher_e2e.sh ZANFOR_BINARY PROBE_BINARY [ZANFOR_SHOW_BINARY [socket]]
set -euo pipefail
ZANFOR=$1
PROBE=$2
SHOW=${3:-}
ACTIVATED=${4:-}

WORK=$(mktemp -d)
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$TMPDIR" "$WORK/item dir"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
INI=$XDG_CONFIG_HOME/zanfor/ZANFOR.INI
export ZANFOR_PROBE_OUT=$WORK/report

source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require Xvfb openbox xdotool xprop xwininfo setpriv
[ -z "$ACTIVATED" ] || require systemd-socket-activate
cleanup() {
    kill "${ZPID:-}" "${RPID:-}" "${SECOND:-}" 2>/dev/null || true
    stop_x_session
    rm -rf "$WORK"
}
trap cleanup EXIT
start_x_session "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

keys() { for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.25; done; }

# What the hotkey runs: zanfor itself, or zanfor-show asking the resident.
LAUNCHER=$ZANFOR
if [ -n "$ACTIVATED" ]; then
    # It listens, and becomes the resident, with the socket, at the first connection.
    LAUNCHER=$SHOW
    # As the user's service manager, it passes on only the environment it is told of.
    systemd-socket-activate -l "$XDG_RUNTIME_DIR/zanfor-resident.socket" \
        -E HOME -E XDG_CONFIG_HOME -E XDG_RUNTIME_DIR -E TMPDIR -E PATH -E DISPLAY \
        "$ZANFOR" --resident >/dev/null 2>&1 &
    RPID=$!
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/zanfor-resident.socket" ] && break; sleep 0.05; done
elif [ -n "$SHOW" ]; then
    LAUNCHER=$SHOW
    "$ZANFOR" --resident >/dev/null 2>&1 & RPID=$!
    wait_resident "$RPID"
fi

start_zanfor() { "$LAUNCHER" >/dev/null 2>&1 & ZPID=$!; wait_window Zanfor; }

expect_exit_0() {
    for _ in $(seq 100); do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.05; done
    local status=0
    wait "$ZPID" || status=$?
    [ "$status" = 0 ] || fail "zanfor ended with $status, expected 0"
}

wait_report() {
    for _ in $(seq 100); do [ -f "$ZANFOR_PROBE_OUT" ] && return 0; sleep 0.05; done
    fail "the started program did not run"
}

write_ini() { printf '%s' "$1" > "$INI"; }

# add_item DESCRIPTION PROGRAM DIRECTORY: from the launcher, Configure... and Add...,
# the three fields typed and Enter; leaves Configure open.
add_item() {
    keys alt+o
    wait_window Configure
    keys alt+a
    wait_window Add
    xdotool type --delay 20 "$1"; keys Tab
    xdotool type --delay 20 "$2"; keys Tab
    xdotool type --delay 20 "$3"; keys Return
    wait_window Configure
}

echo "1. Tab then Enter starts item 1 in its working directory; the startup id is not handed on"
write_ini "[Settings]
Taskman.exe=$PROBE
Launch1=Probe,$PROBE,$WORK/item dir
Launch2=Missing,$WORK/no such program,$WORK
"
DESKTOP_STARTUP_ID='zanfor-e2e "1"' start_zanfor
# The press that starts the resident is one launcher, the resident's once it has
# said in time that it is starting, else the press's own.
if [ -n "$ACTIVATED" ]; then
    sleep 0.5
    [ "$(xdotool search --onlyvisible --name '^Zanfor$' | wc -l)" = 1 ] || fail "the first press showed two launchers"
fi
# On a busy machine the resident may miss the budget of a press, which is then a
# fresh launcher: pressed again until the resident serves it, for the check below.
for _ in $(seq 5); do
    [ -z "$SHOW" ] || [ "$(xdotool getactivewindow getwindowpid)" = "$RPID" ] && break
    keys Escape
    expect_exit_0
    DESKTOP_STARTUP_ID='zanfor-e2e "1"' start_zanfor
done
# A cold start leaves the window to the toolkit, which does not mark it.
[ -z "$SHOW" ] || [ "$(xprop -id "$(xdotool getactivewindow)" _NET_STARTUP_ID)" = '_NET_STARTUP_ID(UTF8_STRING) = "zanfor-e2e \"1\""' ] ||
    fail "not the asker's startup id: $(xprop -id "$(xdotool getactivewindow)" _NET_STARTUP_ID)"
keys Tab Return
wait_report
expect_exit_0
grep -qx "cwd=$WORK/item dir" "$ZANFOR_PROBE_OUT" || fail "wrong directory: $(cat "$ZANFOR_PROBE_OUT")"
grep -qx "args=0" "$ZANFOR_PROBE_OUT" || fail "arguments given"
! grep -q "^startup id=" "$ZANFOR_PROBE_OUT" || fail "the startup id was handed on: $(cat "$ZANFOR_PROBE_OUT")"
# The socket the service manager passed (descriptor 3) is the resident's alone.
[ -z "$ACTIVATED" ] || ! grep -qE "^fds=(.*,)?3(,.*)?$" "$ZANFOR_PROBE_OUT" ||
    fail "the started program holds the passed socket: $(grep ^fds= "$ZANFOR_PROBE_OUT")"
rm -f "$ZANFOR_PROBE_OUT"

echo "2. Enter at once starts the task manager"
start_zanfor
keys Return
wait_report
expect_exit_0
rm -f "$ZANFOR_PROBE_OUT"

echo "3. Esc ends with nothing started and the file untouched"
cp "$INI" "$WORK/before"
start_zanfor
keys Escape
expect_exit_0
[ ! -f "$ZANFOR_PROBE_OUT" ] || fail "something was started"
cmp -s "$INI" "$WORK/before" || fail "the settings file changed"

echo "4. A missing program is reported, and Enter there ends Zanfor"
start_zanfor
keys Tab Down Return
wait_window "Zanfor 1.0"
keys Return
expect_exit_0

echo "5. Configure..., delete item 1 with confirmation, OK"
start_zanfor
keys alt+o
wait_window Configure
keys alt+d
wait_window "Delete Item"
keys Return
wait_window Configure
# Alt+D left the focus on Delete, so Enter would delete again: OK by its key.
keys alt+o
wait_window Zanfor
keys Escape
expect_exit_0
expected="[Settings]
Taskman.exe=$PROBE
Launch1=Missing,$WORK/no such program,$WORK"
[ "$(cat "$INI")" = "$expected" ] || fail "after delete: $(cat "$INI")"

echo "6. Configure..., Add..., three fields, Enter, OK; then Change moves item 1 to the end"
start_zanfor
add_item "New item" /usr/bin/true /tmp
keys alt+l Home alt+c
wait_window Change
keys Return
wait_window Configure
keys alt+o
wait_window Zanfor
keys Escape
expect_exit_0
expected="[Settings]
Taskman.exe=$PROBE
Launch1=New item,/usr/bin/true,/tmp
Launch2=Missing,$WORK/no such program,$WORK"
[ "$(cat "$INI")" = "$expected" ] || fail "after add and change: $(cat "$INI")"

echo "7. An unreadable file: the start says so, and OK after an Add writes nothing"
# Root reads a mode-0200 file anyway, so as root this case runs Zanfor as another user.
OTHER=$WORK/other
mkdir -p "$OTHER/.config/zanfor" "$OTHER/run" "$OTHER/tmp"
chmod 700 "$OTHER/run"
OTHER_INI=$OTHER/.config/zanfor/ZANFOR.INI
printf '[Settings]\r\nLaunch1=Kept,/usr/bin/true,/tmp\r\n' > "$OTHER_INI"
before=$(sha256sum < "$OTHER_INI")
as_user=()
OTHER_LAUNCHER=$LAUNCHER
if [ "$(id -u)" -eq 0 ]; then
    chmod o+x "$WORK"
    chown -R 4242:4242 "$OTHER"
    as_user=(setpriv --reuid 4242 --regid 4242 --clear-groups)
    # The build may sit in a folder closed to that user (root's home): the programs
    # go where it can reach them, together, as installed.
    mkdir "$WORK/bin"
    cp "$ZANFOR" "$(dirname "$ZANFOR")/zanfor-open" ${SHOW:+"$SHOW"} "$WORK/bin/"
    chmod -R a+rX "$WORK/bin"
    OTHER_LAUNCHER=$WORK/bin/$(basename "$LAUNCHER")
fi
chmod 0200 "$OTHER_INI"
HOME=$OTHER XDG_CONFIG_HOME=$OTHER/.config XDG_RUNTIME_DIR=$OTHER/run TMPDIR=$OTHER/tmp \
    "${as_user[@]}" "$OTHER_LAUNCHER" >/dev/null 2>&1 & ZPID=$!
wait_window "Zanfor 1.0"
keys Return
wait_window Zanfor
add_item Added /usr/bin/true /tmp
keys alt+o
wait_window "Zanfor 1.0"
keys Return
wait_window Configure
# Esc is OK too, so it is refused alike; the close box leaves without saving.
keys Escape
wait_window "Zanfor 1.0"
keys Return
wait_window Configure
keys alt+F4
wait_window Zanfor
keys Escape
expect_exit_0
chmod 0600 "$OTHER_INI"
[ "$(sha256sum < "$OTHER_INI")" = "$before" ] || fail "the unread file changed: $(cat -A "$OTHER_INI")"

echo "8. Access keys take the focus first: after Configure... by Alt+O, Enter opens it again"
mkdir -p "$WORK/one" "$WORK/two" "$WORK/three"
write_ini "[Settings]
Taskman.exe=$PROBE
Launch1=One,$PROBE,$WORK/one
Launch2=Two,$PROBE,$WORK/two
Launch3=Three,$PROBE,$WORK/three
"
start_zanfor
keys Tab Down alt+o
wait_window Configure
keys Escape
wait_window Zanfor
keys Return
wait_window Configure
keys Escape
wait_window Zanfor
# From Configure...: Launch is off, so Help, Task Manager, then the list, which
# selects the remembered item 2 again.
keys Tab Tab Tab Return
wait_report
expect_exit_0
grep -qx "cwd=$WORK/two" "$ZANFOR_PROBE_OUT" || fail "not item 2: $(cat "$ZANFOR_PROBE_OUT")"
rm -f "$ZANFOR_PROBE_OUT"

echo "9. Alt+L moves to the list, then to Launch, pressing nothing"
start_zanfor
keys alt+l
[ ! -f "$ZANFOR_PROBE_OUT" ] || fail "Alt+L started something"
keys Down alt+l Return
wait_report
expect_exit_0
grep -qx "cwd=$WORK/two" "$ZANFOR_PROBE_OUT" || fail "not item 2: $(cat "$ZANFOR_PROBE_OUT")"
rm -f "$ZANFOR_PROBE_OUT"

echo "10. F1 opens help on the focused control; closing it leaves the launcher"
start_zanfor
keys F1
wait_window "Zanfor Help"
keys Escape
wait_window Zanfor
keys Escape
expect_exit_0

echo "11. A started program has its asker's file mask, limits, nice value and output"
write_ini "[Settings]
Taskman.exe=$PROBE
Launch1=Here,$PROBE,$WORK/one
"
(umask 077; ulimit -n 512; exec nice -n 5 "$LAUNCHER" > "$WORK/asker-output" 2>&1) & ZPID=$!
wait_window Zanfor
keys Tab Return
wait_report
expect_exit_0
for line in umask=077 nofile=512 nice=5 "stdout=$WORK/asker-output"; do
    grep -qx "$line" "$ZANFOR_PROBE_OUT" || fail "not $line: $(cat "$ZANFOR_PROBE_OUT")"
done
rm -f "$ZANFOR_PROBE_OUT"

echo "12. Every window is centred by its outer size, frame included"
# centred TITLE: the frame's centre is within 3 px of the screen's (1024x768).
centred() {
    local id x y w h l r t b
    id=$(xdotool search --onlyvisible --name "^$1\$" | tail -n1)
    for _ in $(seq 40); do
        read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
        read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
        local cx=$((x - l + (w + l + r) / 2 - 512)) cy=$((y - t + (h + t + b) / 2 - 384))
        [ "${cx#-}" -le 3 ] && [ "${cy#-}" -le 3 ] && return 0
        sleep 0.05
    done
    fail "$1 is not centred: its frame's centre is $cx,$cy from the screen's"
}
start_zanfor
centred Zanfor
keys alt+o
wait_window Configure
centred Configure
keys alt+a
wait_window Add
centred Add
keys Escape
wait_window Configure
keys Escape
wait_window Zanfor
keys Escape
expect_exit_0

[ -n "$SHOW" ] || { echo "PASS (cold)"; exit 0; }

echo "R1. A change to the settings between two launchers is seen by the second"
write_ini "[Settings]
Taskman.exe=$PROBE
Launch1=Three,$PROBE,$WORK/three
"
start_zanfor
keys Tab Return
wait_report
expect_exit_0
grep -qx "cwd=$WORK/three" "$ZANFOR_PROBE_OUT" || fail "not the new item: $(cat "$ZANFOR_PROBE_OUT")"
rm -f "$ZANFOR_PROBE_OUT"

echo "R2. A started program gets the asker's folder and environment, and is no zombie"
write_ini "[Settings]
Taskman.exe=$PROBE
Launch1=Here,$PROBE,
"
mkdir -p "$WORK/asker"
(cd "$WORK/asker" && ZANFOR_PROBE_OUT=$WORK/asker/report ZANFOR_PROBE_MARK=asked "$LAUNCHER" >/dev/null 2>&1) &
ZPID=$!
wait_window Zanfor
keys Tab Return
for _ in $(seq 100); do [ -f "$WORK/asker/report" ] && break; sleep 0.05; done
expect_exit_0
grep -qx "cwd=$WORK/asker" "$WORK/asker/report" || fail "not the asker's folder: $(cat "$WORK/asker/report")"
grep -qx "mark=asked" "$WORK/asker/report" || fail "not the asker's environment: $(cat "$WORK/asker/report")"
# The resident ignores SIGCHLD so that none of them stays a zombie; they must not.
grep -q "^SigIgn:[[:space:]]*0000000000000000$" "$WORK/asker/report" ||
    fail "the started program ignores signals: $(grep ^Sig "$WORK/asker/report")"
sleep 0.2
! ps -o stat= --ppid "$RPID" | grep -q Z || fail "a zombie of the resident: $(ps -o pid,stat,comm --ppid "$RPID")"

echo "R3. Asked again while a launcher is open: that one comes to the front, the asker ends"
start_zanfor
FIRST=$ZPID
status=0; timeout 2 "$LAUNCHER" || status=$?
[ "$status" = 0 ] || fail "the second asker ended with $status"
[ "$(xdotool search --onlyvisible --name '^Zanfor$' | wc -l)" = 1 ] || fail "a second launcher appeared"
ZPID=$FIRST
keys Escape
expect_exit_0

echo "R4. Idle, the resident uses no CPU"
cpu() { awk '{ print $14 + $15 }' "/proc/$RPID/stat"; }
# The launcher's end is followed by the next one's preparing: idle once half a second
# passes without a tick (within 15 s), and then for ten seconds.
settled=""
for _ in $(seq 30); do
    before=$(cpu); sleep 0.5
    [ "$(cpu)" = "$before" ] && { settled=1; break; }
done
[ -n "$settled" ] || fail "the resident did not come to rest after its launcher ended"
before=$(cpu); sleep 10; after=$(cpu)
[ "$before" = "$after" ] || fail "the idle resident used $((after - before)) ticks in 10 s"

echo "R5. Typed into another window since, the launcher is still mapped as newer, and gets the focus"
"$ZANFOR" >/dev/null 2>&1 & OTHER=$!
wait_window Zanfor
keys Down
typed=$(xprop -id "$(xdotool getactivewindow)" _NET_WM_USER_TIME | awk '{ print $3 }')
sleep 0.3
# The resident's prepared window exists already: what it is stamped with when mapped
# is what a window manager weighs against the last key typed elsewhere.
SPIES=()
mkdir "$WORK/stamps"
for w in $(xdotool search --pid "$RPID"); do
    xprop -id "$w" -spy _NET_WM_USER_TIME WM_STATE > "$WORK/stamps/$w" 2>/dev/null & SPIES+=($!)
done
sleep 0.3
"$LAUNCHER" >/dev/null 2>&1 & ZPID=$!
for _ in $(seq 100); do
    [ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" = "$RPID" ] && break; sleep 0.05
done
[ "$(xdotool getactivewindow getwindowpid)" = "$RPID" ] || fail "the launcher did not get the focus"
kill "${SPIES[@]}" 2>/dev/null || true
# The stamp in effect when the window manager took the window on (set WM_STATE).
mapped=$(awk 'FNR == 1 { t = "" } /^_NET_WM_USER_TIME\(/ { t = $3 } /window state/ { print t; exit }' "$WORK"/stamps/*)
[ -n "$mapped" ] && [ "$mapped" -gt "$typed" ] || fail "mapped with time $mapped, older than the key typed at $typed"
keys Escape
expect_exit_0
kill "$OTHER"; wait "$OTHER" 2>/dev/null || true

echo "R6. A stopped resident: every press still shows a launcher, a fresh one"
kill -STOP "$RPID"
for press in 1 2 3; do
    start_zanfor
    [ "$(xdotool getactivewindow getwindowpid)" != "$RPID" ] || fail "press $press: the stopped resident's window"
    keys Escape
    expect_exit_0
done
kill -CONT "$RPID"
# It shows nothing for the presses that gave up on it.
sleep 0.5
[ -z "$(xdotool search --onlyvisible --pid "$RPID" 2>/dev/null)" ] || fail "the resumed resident showed a launcher"

echo "R7. Another display's asker gets a launcher on its own display"
exec 4> "$WORK/second"
Xvfb -displayfd 4 -noreset -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 & SECOND=$!
for _ in $(seq 100); do [ -s "$WORK/second" ] && break; sleep 0.05; done
exec 4>&-
SECOND_DISPLAY=:$(cat "$WORK/second")
DISPLAY=$SECOND_DISPLAY "$LAUNCHER" >/dev/null 2>&1 & ZPID=$!
shown=""
for _ in $(seq 200); do
    shown=$(DISPLAY=$SECOND_DISPLAY xdotool search --onlyvisible --name '^Zanfor$' 2>/dev/null || true)
    [ -n "$shown" ] && break; sleep 0.05
done
[ -n "$shown" ] || fail "no launcher on the asker's display"
[ -z "$(xdotool search --onlyvisible --pid "$RPID" 2>/dev/null)" ] || fail "the resident showed it on its own display"
kill "$ZPID"; wait "$ZPID" 2>/dev/null || true
kill "$SECOND"

echo "R8. The socket file removed: that resident ends, and a new one serves"
rm "$XDG_RUNTIME_DIR/zanfor-resident.socket"
for _ in $(seq 100); do kill -0 "$RPID" 2>/dev/null || break; sleep 0.05; done
! kill -0 "$RPID" 2>/dev/null || fail "the resident without its socket file still runs"
wait "$RPID" 2>/dev/null || true
"$ZANFOR" --resident >/dev/null 2>&1 & RPID=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/zanfor-resident.socket" ] && break; sleep 0.05; done
# It listens before its toolkit is up; a press it cannot answer yet is a fresh launcher.
served=""
for _ in $(seq 10); do
    start_zanfor
    [ "$(xdotool getactivewindow getwindowpid)" = "$RPID" ] && served=yes
    keys Escape
    expect_exit_0
    [ -z "$served" ] || break
    sleep 0.2
done
[ -n "$served" ] || fail "the new resident did not serve"

echo "R9. The resident goes away during a launcher: the asker becomes zanfor itself"
start_zanfor
kill -9 "$RPID"; wait "$RPID" 2>/dev/null || true
wait_window Zanfor
keys Escape
expect_exit_0
echo "R10. No resident at all: zanfor-show starts zanfor"
start_zanfor
keys Escape
expect_exit_0

echo "PASS (resident)"
