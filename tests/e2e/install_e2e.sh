#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed programs, so
# that an install that loses a file fails the suite.
# usage: install_e2e.sh BUILD_FOLDER
set -euo pipefail
BUILD=$1
WORK=$(mktemp -d)
PREFIX=$WORK/prefix
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
cleanup() { pkill -f "$PREFIX/bin/zanfor-help" 2>/dev/null || true; kill "${WMPID:-}" "${XPID:-}" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in bin/zanfor bin/zanfor-help share/zanfor/ZANFOR.HLP share/applications/zanfor.desktop \
         share/icons/hicolor/32x32/apps/zanfor.xpm share/icons/hicolor/scalable/apps/zanfor.svg; do
    [ -e "$PREFIX/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$PREFIX/share/applications/zanfor.desktop" || fail "invalid desktop entry"

# The installed viewer finds the installed help file with no setting.
title=$(QT_QPA_PLATFORM=offscreen "$PREFIX/bin/zanfor-help" --check --context 300) || fail "help: $title"
[ "$title" = "The item editor" ] || fail "help topic 300 shows '$title'"

exec 3> "$WORK/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$WORK/display")
openbox >/dev/null 2>&1 &
WMPID=$!
for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done

wait_window() {
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 || true)
        [ -n "$id" ] && { xdotool windowactivate "$id" 2>/dev/null || true; sleep 0.2; return 0; }
        sleep 0.05
    done
    fail "no window titled '$1'"
}

"$PREFIX/bin/zanfor" & ZPID=$!
wait_window Zanfor
xdotool key --clearmodifiers alt+h
wait_window "Zanfor Help"
wait_window Zanfor
xdotool key --clearmodifiers Escape
wait "$ZPID" || fail "zanfor ended with $?"
echo "1 passed, 0 failed"
