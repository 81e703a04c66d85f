#!/usr/bin/env bash
# What a screen reader hears, from the AT-SPI events of the real launcher on its own
# session bus: Tab into the list ends with the selected item's focus (a reader reads
# the last), and Tab into an editor box gives the box's focus before its caret (a
# caret first makes a reader say only the key).
# usage: a11y_e2e.sh ZANFOR_BINARY
set -euo pipefail
ZANFOR=$1
HERE=$(dirname "$(readlink -f "$0")")
source "$HERE/xsession.sh"
require Xvfb openbox xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: not installed: python3-pyatspi"; exit 77; }

WORK=$(mktemp -d)
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Settings]\nTaskman.exe=/bin/true\nLaunch1=Terminal,/usr/bin/xterm,/tmp\nLaunch2=Editor,/usr/bin/vi,/tmp\n' \
    > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
cleanup() { stop_x_session; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
start_x_session "$WORK"

# hear OUTPUT KEY...: the launcher on a fresh bus, the keys, what was heard.
hear() {
    local out=$1; shift
    dbus-run-session -- bash -c '
        /usr/libexec/at-spi-bus-launcher --launch-immediately & BUS=$!
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" >/dev/null 2>&1 & Z=$!
        for _ in $(seq 100); do xdotool search --onlyvisible --name "^Zanfor\$" >/dev/null 2>&1 && break; sleep 0.05; done
        sleep 0.5
        /usr/bin/python3 "$1" "$2" "${@:3}"
        kill $Z $BUS 2>/dev/null' "$ZANFOR" "$HERE/a11y_events.py" "$out" "$@" 2>/dev/null
}

echo "1. Tab into the launcher's list: the selected item is heard last"
hear "$WORK/list" Tab
last=$(grep -E '^(focus:|object:state-changed:focused)\|' "$WORK/list" | grep -v '|0$\|^focus:' | tail -n1 || true)
[ "$last" = "object:state-changed:focused|list item|Terminal|1" ] || fail "last focus: '$last' in $(tr '\n' ' ' < "$WORK/list")"

echo "2. Tab between the item editor's boxes: each box's focus comes before its caret"
hear "$WORK/editor" alt+o alt+a Tab Tab
for box in "Path & Filename:" "Working Directory:"; do
    first=$(grep -F "|$box|" "$WORK/editor" | head -n1 || true)
    case "$first" in
    focus:*|object:state-changed:focused*) ;;
    *) fail "'$box' first heard as '$first'" ;;
    esac
done
echo "PASS"
