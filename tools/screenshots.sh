#!/usr/bin/env bash
# Makes docs/screenshots/*.png of the real windows at 96 DPI under Xvfb.
# usage: tools/screenshots.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
ZANFOR=$PWD/${1:-build}/src/zanfor
WORK=$(mktemp -d)
export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
printf '[Settings]\nTaskman.exe=xterm\nConfirmDeletes=-1\nLaunch1=Terminal,xterm,%s\nLaunch2=Text Editor,gedit,%s\nLaunch3=Files,nautilus,%s\nLaunch4=Calculator,gnome-calculator,%s\n' \
    "$HOME" "$HOME" "$HOME" "$HOME" > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
exec 3> "$WORK/display"
Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 & XPID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$WORK/display")
openbox >/dev/null 2>&1 & WMPID=$!
trap 'kill $ZPID $WMPID $XPID 2>/dev/null; rm -rf "$WORK"' EXIT
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
shot() { # title output
    local id=""
    for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name "^$1\$" | tail -n1 || true); [ -n "$id" ] && break; sleep 0.05; done
    sleep 0.4
    import -window "$id" -frame "docs/screenshots/$2.png"
}
"$ZANFOR" & ZPID=$!
shot Zanfor main-buttons
xdotool key Tab; xdotool key Down; sleep 0.3
shot Zanfor main-list
xdotool key alt+o
shot Configure configure
xdotool key alt+a
shot Add add
xdotool key alt+h
shot "Zanfor Help" help
pkill -f "$(dirname "$ZANFOR")/zanfor-help" || true
