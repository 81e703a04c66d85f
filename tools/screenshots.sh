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
source tests/e2e/xsession.sh
trap 'kill $ZPID 2>/dev/null; stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" 800x600x24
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
