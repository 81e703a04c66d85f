#!/usr/bin/env bash
# What a blind user hears: Orca itself, with its speech output off, on the test's own
# session and accessibility buses, writes each utterance to its debug log. Real keys go
# to the launcher, the item editor, a message box and the help viewer, and each step
# must be followed by what a sighted user sees there: the list item, the message, each
# editor box's caption, the help topic F1 opens and the topic a link leads to.
# usage: orca_e2e.sh ZANFOR_BINARY HELP_FILE
set -euo pipefail
ZANFOR=$1
HELP_FILE=$2
HERE=$(dirname "$(readlink -f "$0")")
source "$HERE/xsession.sh"
require Xvfb openbox xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher orca script unshare pgrep
# The whole run on a session bus of its own, where the accessibility bus is looked for.
[ -n "${ZANFOR_ORCA_SESSION:-}" ] || exec env ZANFOR_ORCA_SESSION=1 dbus-run-session -- "$0" "$@"

WORK=$(mktemp -d)
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The first item cannot start: its message box is one of the steps.
printf '[Settings]\nTaskman.exe=/bin/true\nLaunch1=Terminal,%s/missing-terminal,/tmp\nLaunch2=Editor,/bin/true,/tmp\n' \
    "$WORK" > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
LOG=$WORK/orca.log
ORCA=(orca)
cleanup() {
    kill "${ZPID:-}" "${BUSPID:-}" 2>/dev/null || true
    # Orca itself, so that its parent reaps it (unshare ignores SIGTERM while it waits).
    local orca
    orca=$(cat "$WORK/orca.pid" 2>/dev/null || true)
    [ -z "$orca" ] || [ "${ORCA[0]}" != unshare ] || orca=$(pgrep -P "$orca" || true)
     [ -z "$orca" ] || kill -KILL "$orca" 2>/dev/null || true
    wait "${SCRIPTPID:-}" 2>/dev/null || true
    stop_x_session
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
start_x_session "$WORK"

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
BUSPID=$!
# Orca will not start while any other Orca of the same user runs anywhere on the
# machine (another test run beside this one): in a process namespace of its own it sees
# none. Where namespaces are not allowed, it waits for the others to end.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    ORCA=(unshare --pid --fork --kill-child --mount-proc orca)
else
    for _ in $(seq 120); do pgrep -u "$(id -u)" -x orca >/dev/null || break; sleep 0.5; done
fi
# Orca writes its log through a buffer, flushed line by line only to a terminal: a
# pseudo-terminal from script(1) makes each utterance readable as soon as it is said.
script -qfc "echo \$\$ > '$WORK/orca.pid'; exec ${ORCA[*]} -d speech -u '$WORK/orca-settings' --debug-file=/dev/tty" \
    "$LOG" </dev/null >/dev/null 2>&1 &
SCRIPTPID=$!

# spoken: Orca's utterances so far, one a line (an utterance over several lines joined).
spoken() {
    tr -d '\r' < "$LOG" | awk '
        open { sub(/^ +/, ""); said = said " " $0 }
        !open && / - SPEECH OUTPUT: \047/ { sub(/^.* - SPEECH OUTPUT: \047/, ""); said = $0; open = 1 }
        open && /}$/ { sub(/\047 ?\{[^{]*}$/, "", said); print said; open = 0 }'
}

# mark: what Orca says from now on is heard after the next step.
mark() { FROM=$(spoken | wc -l); }

# press KEY: the key, after a mark.
press() {
    mark
    xdotool key --clearmodifiers "$1"
}

# hear WHAT PATTERN: until Orca has said, since the mark, something that matches
# PATTERN (grep -E); fails after 15 s with what it said instead.
hear() {
    echo "   $1"
    for _ in $(seq 300); do
        spoken | tail -n +"$((FROM + 1))" | grep -qE -- "$2" && return 0
        sleep 0.05
    done
    fail "$1: Orca said only: $(spoken | tail -n +"$((FROM + 1))" | sed 's/.*/"&"/' | tr '\n' ' ')"
}

# launcher: a fresh launcher, once Orca has read its window and its focused button.
launcher() {
    mark
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$ZANFOR" >/dev/null 2>&1 &
    ZPID=$!
    wait_window Zanfor
    hear "the launcher is read" '^Zanfor dialog'
    hear "its focused button" '^Task Manager push button'
}

# ended: until the launcher has ended; fails after 10 s.
ended() {
    for _ in $(seq 200); do kill -0 "$ZPID" 2>/dev/null || return 0; sleep 0.05; done
    fail "the launcher did not end"
}

# topic TITLE: the help file's topic of that title as Orca reads it, as a pattern: the
# title, then the start of the text.
topic() {
    local body
    body=$(awk -v title="$1" 'found { print; exit }
        /^@[0-9]+ / && substr($0, index($0, " ") + 1) == title { found = 1 }' "$HELP_FILE")
    [ -n "$body" ] || fail "no topic '$1' in $HELP_FILE"
    printf '^%s .*%s' "$1" "$(printf '%s' "${body:0:30}" | sed 's/[][\.*^$()+?{}|]/\\&/g')"
}

# Orca listens once it has started its registry (its event loop).
for _ in $(seq 300); do grep -q "ORCA: Starting registry" "$LOG" 2>/dev/null && break; sleep 0.05; done
grep -q "ORCA: Starting registry" "$LOG" || fail "Orca did not start: $(tail -n 5 "$LOG")"
launcher

echo "1. The launcher's list: the selected item, then the next"
press Tab; hear "Tab into the list" '^Terminal\.$'
press Down; hear "Down to the next item" '^Editor\.$'
echo "2. Message boxes: their text"
press Up; hear "back to the first item" '^Terminal\.$'
press Return; hear "Enter starts it: the message box" "^Couldn't launch application\.\.\. File not found\."
hear "and its button" '^OK push button'
press Return
ended
launcher
press alt+o; hear "Configure" '^Configure dialog'
hear "and its list's item" '^Terminal\.$'
press alt+d; hear "Delete asks" '^Are you sure you want to delete the item: +Terminal'
hear "and its button" '^Yes push button'
press Escape; hear "No keeps it" '^Configure dialog'

echo "3. The item editor: each box by its caption, and an item's texts whole"
press alt+a; hear "Add: the first box" '^Item Description: text'
press Tab; hear "Tab into Path & Filename" '^Path & Filename: text'
press Tab; hear "Tab into Working Directory" '^Working Directory: text'
press shift+Tab; hear "back to Path & Filename" '^Path & Filename: text'
press shift+Tab; hear "back to Item Description" '^Item Description: text'
press Escape; hear "the editor closes" '^Configure dialog'
press alt+c; hear "Change: the first box" '^Item Description: text'
hear "and its whole text, selected" '^Terminal selected\.$'
press Tab; hear "Tab into Path & Filename" '^Path & Filename: text'
hear "and its whole path" "^$WORK/missing-terminal selected\\.\$"
press Escape; hear "the editor closes" '^Configure dialog'
press Escape; hear "Configure closes" '^Zanfor dialog'
press Escape
ended

echo "4. Help: F1 reads the topic shown, a link and the topic it leads to"
launcher
press F1; hear "F1 on the Task Manager button" "$(topic "Task Manager button")"
press Tab; hear "Tab onto the link" '^Where Zanfor keeps your list link'
press Return; hear "Enter follows it" "$(topic "Where Zanfor keeps your list")"
echo "PASS"
