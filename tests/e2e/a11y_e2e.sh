#!/usr/bin/env bash
# What a screen reader hears, from the AT-SPI events of the real launcher on its own
# session bus: Tab into the list ends with the selected item's focus (a reader reads
# the last), and Tab into an editor box gives the box's focus before its caret (a
# caret first makes a reader say only the key), and Tab onto a help link gives the
# link's focus, and following it gives the new topic's focus by its title.
# usage: a11y_e2e.sh ZANFOR_BINARY HELP_BINARY HELP_FILE
set -euo pipefail
ZANFOR=$1
HELP=$2
HELP_FILE=$3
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

# hear OUTPUT TITLE PROGRAM... -- KEY...: the program on a fresh bus, once its window
# TITLE is up the keys, and what was heard.
hear() {
    local out=$1 title=$2; shift 2
    local program=()
    while [ "$1" != -- ]; do program+=("$1"); shift; done
    shift
    dbus-run-session -- bash -c '
        /usr/libexec/at-spi-bus-launcher --launch-immediately & BUS=$!
        events=$1 out=$2 title=$3 count=$4; shift 4
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${@:1:$count}" >/dev/null 2>&1 & Z=$!
        shift "$count"
        for _ in $(seq 100); do xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 && break; sleep 0.05; done
        sleep 0.5
        /usr/bin/python3 "$events" "$out" "$@"
        kill $Z $BUS 2>/dev/null' bash "$HERE/a11y_events.py" "$out" "$title" "${#program[@]}" "${program[@]}" "$@" 2>/dev/null
}

echo "1. Tab into the launcher's list: the selected item is heard last"
hear "$WORK/list" Zanfor "$ZANFOR" -- Tab
last=$(grep -E '^(focus:|object:state-changed:focused)\|' "$WORK/list" | grep -v '|0$\|^focus:' | tail -n1 || true)
[ "$last" = "object:state-changed:focused|list item|Terminal|1" ] || fail "last focus: '$last' in $(tr '\n' ' ' < "$WORK/list")"

echo "2. Tab between the item editor's boxes: each box's focus comes before its caret"
hear "$WORK/editor" Zanfor "$ZANFOR" -- alt+o alt+a Tab Tab
for box in "Path & Filename:" "Working Directory:"; do
    first=$(grep -F "|$box|" "$WORK/editor" | grep -v "^object:property-change" | head -n1 || true)
    case "$first" in
    focus:*|object:state-changed:focused*) ;;
    *) fail "'$box' first heard as '$first'" ;;
    esac
done
echo "3. Tab onto a link in help: the link is heard, by its name"
hear "$WORK/help" "Zanfor Help" "$HELP" --file "$HELP_FILE" --context 0 -- Tab Tab Return
grep -q '^object:state-changed:focused|link|.\+|1$' "$WORK/help" || fail "no link heard: $(tr '\n' ' ' < "$WORK/help")"
echo "4. Following a link: the new topic is heard by its title, after any caret move"
after=$(sed -n '/^key|Return|/,$p' "$WORK/help" | grep -E '^(object:state-changed:focused|object:text-caret-moved)\|' | tail -n1 || true)
# The viewer opens with the focus on the topic, before anyone listens: the first topic
# is the help file's contents.
contents=$(sed -n 's/^!contents //p' "$HELP_FILE")
first=$(sed -n "s/^@$contents //p" "$HELP_FILE")
IFS='|' read -r type role name focused <<< "$after"
[ "$type|${role%% *}|$focused" = "object:state-changed:focused|document|1" ] && [ -n "$name" ] ||
    fail "after Return last heard '$after' in $(tr '\n' ' ' < "$WORK/help")"
[ "$name" != "$first" ] || fail "the first topic ('$first') heard again after Return"
echo "PASS"
