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
source "$(dirname "$(readlink -f "$0")")/xsession.sh"
require Xvfb openbox xdotool xprop desktop-file-validate appstreamcli man readelf file hardening-check
cleanup() { pkill -f "$PREFIX/bin/zanfor-help" 2>/dev/null || true; stop_x_session; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
# Staged for a package: everything under DESTDIR, and the paths in the files written
# at install time are those of the final place.
DESTDIR=$WORK/stage cmake --install "$BUILD" --prefix /usr >/dev/null
[ -x "$WORK/stage/usr/bin/zanfor" ] || fail "DESTDIR: zanfor not staged"
grep -qx "ExecStart=/usr/bin/zanfor --resident" "$WORK/stage/usr/share/systemd/user/zanfor-resident.service" ||
    fail "DESTDIR: the unit does not name /usr/bin/zanfor"
[ "$(find "$WORK/stage" -mindepth 1 -maxdepth 1)" = "$WORK/stage/usr" ] || fail "DESTDIR: files outside the prefix"
for f in bin/zanfor bin/zanfor-help bin/zanfor-show share/zanfor/ZANFOR.HLP share/applications/io.github.zanfor.zanfor.desktop share/man/man1/zanfor-show.1 \
         share/zanfor/examples/zanfor-resident.desktop share/systemd/user/zanfor-resident.service \
         share/systemd/user/zanfor-resident.socket \
         share/pixmaps/zanfor.xpm share/icons/hicolor/scalable/apps/zanfor.svg; do
    [ -e "$PREFIX/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$PREFIX/share/applications/io.github.zanfor.zanfor.desktop" || fail "invalid desktop entry"
desktop-file-validate "$PREFIX/share/zanfor/examples/zanfor-resident.desktop" || fail "invalid autostart example"
# Both start the installed zanfor by its path; the unit ends only the resident when
# it stops, and systemd finds nothing wrong in it.
UNIT=$PREFIX/share/systemd/user/zanfor-resident.service
grep -qx "Exec=$PREFIX/bin/zanfor --resident" "$PREFIX/share/zanfor/examples/zanfor-resident.desktop" ||
    fail "the autostart entry does not start the installed zanfor"
grep -qx "ExecStart=$PREFIX/bin/zanfor --resident" "$UNIT" || fail "the unit does not start the installed zanfor"
grep -qx "KillMode=process" "$UNIT" || fail "a restart of the unit would end the programs started"
# The socket unit starts that service, listening where zanfor-show asks.
grep -qx "ListenStream=%t/zanfor-resident.socket" "${UNIT%.service}.socket" || fail "the socket unit listens elsewhere"
if command -v systemd-analyze >/dev/null; then
    # Under systemd's own PATH, which has no ~/.local/bin.
    verdict=$(env PATH=/usr/local/bin:/usr/bin:/bin systemd-analyze --user verify "$UNIT" "${UNIT%.service}.socket" 2>&1 |
        grep -v "graphical-session.target" || true)
    [ -z "$verdict" ] || fail "systemd-analyze verify: $verdict"
fi
# The hotkey's client needs nothing but the C library. A sanitized build adds the
# sanitizers' runtimes and what they need; even there, no library of the toolkit.
needed=$(readelf -d "$PREFIX/bin/zanfor-show" | awk '/NEEDED/ { print $NF }' | tr '\n' ' ')
case "$needed" in
*libasan*) ! grep -qiE 'qt|glib|xcb|x11|wayland' <<< "$needed" || fail "zanfor-show needs $needed" ;;
*) [ "$needed" = "[libc.so.6] " ] || fail "zanfor-show needs $needed" ;;
esac
# Built as Debian builds its packages (ZANFOR_HARDEN, on unless a sanitizer is): fortified,
# stack protector, full RELRO with bind-now, PIE. Debian 12's C library start files carry
# no CET marks, so no program linked there shows control-flow protection: not checked.
if ! grep -qxE 'ZANFOR_HARDEN:BOOL=OFF|ZANFOR_(SANITIZE|FUZZ):BOOL=ON' "$BUILD/CMakeCache.txt"; then
    verdict=$(hardening-check --nocfprotection "$PREFIX/bin/zanfor" "$PREFIX/bin/zanfor-help" \
        "$PREFIX/bin/zanfor-show" "$PREFIX/libexec/zanfor/zanfor-open") || fail "hardening-check: $verdict"
fi
for size in 16 24 32 48 64 128 256; do
    file "$PREFIX/share/icons/hicolor/${size}x$size/apps/zanfor.png" | grep -q "PNG image data, $size x $size" ||
        fail "no $size-pixel PNG icon"
done
for page in zanfor zanfor-help zanfor-show; do
    warnings=$(man --warnings -l "$PREFIX/share/man/man1/$page.1" 2>&1 >/dev/null) || fail "man $page failed"
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
# The pages name one another, and zanfor(1) names what the examples folder holds.
for page in zanfor zanfor-help; do
    man -l "$PREFIX/share/man/man1/$page.1" 2>/dev/null | grep -q "zanfor-show(1)" || fail "man $page: no zanfor-show(1)"
done
named=$(sed -n 's|^\.I share/zanfor/examples/\(.*\)|\1|p' "$PREFIX/share/man/man1/zanfor.1" | sort | tr '\n' ' ')
held=$(cd "$PREFIX/share/zanfor/examples" && find . -type f -printf '%P\n' | sort | tr '\n' ' ')
[ "$named" = "$held" ] || fail "man zanfor names '$named' in the examples folder, which holds '$held'"
verdict=$(appstreamcli validate --pedantic --no-net "$PREFIX/share/metainfo/io.github.zanfor.zanfor.metainfo.xml" 2>&1) ||
    fail "invalid AppStream metainfo: $verdict"
! grep -qE '^[EWIP]: ' <<<"$verdict" || fail "AppStream metainfo: $verdict"
# The icon theme's folders hold PNG and SVG only.
others=$(find "$PREFIX/share/icons/hicolor" -type f ! -name '*.png' ! -name '*.svg')
[ -z "$others" ] || fail "not PNG or SVG in hicolor: $others"
# One version everywhere, the project's.
version=$(sed -n 's/^project(zanfor VERSION \([0-9.]*\).*/\1/p' "$(dirname "$(readlink -f "$0")")/../../CMakeLists.txt")
for page in zanfor zanfor-help zanfor-show; do
    head -n1 "$PREFIX/share/man/man1/$page.1" | grep -q "\"zanfor $version\"" || fail "man $page: not version $version"
done
grep -q "<release version=\"$version\"" "$PREFIX/share/metainfo/io.github.zanfor.zanfor.metainfo.xml" ||
    fail "AppStream release is not $version"

# The command line answers without a display and without a window.
for program in zanfor zanfor-help; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/$program" --version) ||
        fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/$program" --help | grep -q "^Usage: $program" ||
        fail "$program --help"
    status=0; err=$("$PREFIX/bin/$program" --no-such-option 2>&1 >/dev/null) || status=$?
    [ "$status" = 2 ] && grep -q "^Usage: $program" <<<"$err" || fail "$program --no-such-option: $status"
    # No display at all, or one that is not there: one line and status 1, no abort.
    for display in "" ":99"; do
        status=0
        err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$PREFIX/bin/$program" 2>&1) || status=$?
        [ "$status" = 1 ] || fail "$program without a display ended with $status"
        [ "$err" = "$program: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY) is reachable" ] ||
            fail "$program without a display said: $err"
    done
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/zanfor" --help | grep -q "ZANFOR.INI" ||
    fail "zanfor --help does not name the settings file"

# The installed viewer finds the installed help file with no setting.
# With no display at all: --check only reads the file.
title=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/zanfor-help" --check --context 300) ||
    fail "help: $title"
[ "$title" = "The item editor" ] || fail "help topic 300 shows '$title'"

start_x_session "$WORK"

# Descriptor 7 is held open without close-on-exec, as a hotkey daemon's pipe might be:
# the viewer, which outlives Zanfor, must not hold it, nor share Zanfor's session.
"$PREFIX/bin/zanfor" 7>"$WORK/held" & ZPID=$!
wait_window Zanfor
xdotool key --clearmodifiers alt+h
wait_window "Zanfor Help"
VPID=$(pgrep -f -n "^$PREFIX/bin/zanfor-help") || fail "no viewer process"
for fd in /proc/"$VPID"/fd/*; do
    [ "$(readlink "$fd")" != "$WORK/held" ] || fail "the viewer holds Zanfor's descriptor $(basename "$fd")"
done
[ "$(ps -o sid= -p "$VPID")" != "$(ps -o sid= -p "$ZPID")" ] || fail "the viewer shares Zanfor's session"
wait_window Zanfor
xdotool key --clearmodifiers Escape
wait "$ZPID" || fail "zanfor ended with $?"

# A title on the command line reaches the window, shown by the running viewer...
"$PREFIX/bin/zanfor-help" --context 300 --title "Title from the command line" || fail "hand-over failed"
wait_window "Title from the command line"
# ...and by a viewer that starts on its own.
kill "$VPID"
"$PREFIX/bin/zanfor-help" --context 250 --title="A viewer of its own" & VPID=$!
wait_window "A viewer of its own"
kill "$VPID"

# A desktop entry opens through the installed helper, zanfor-open, which alone links GIO.
[ -z "$(ldd "$PREFIX/bin/zanfor" | grep -E 'libgio|libgobject')" ] || fail "zanfor links GIO at start"
[ -x "$PREFIX/libexec/zanfor/zanfor-open" ] || fail "not installed: libexec/zanfor/zanfor-open"
mkdir -p "$XDG_CONFIG_HOME/zanfor"
printf '[Desktop Entry]\nType=Application\nName=Marker\nExec=touch %s/marker\n' "$WORK" > "$WORK/marker.desktop"
printf '[Settings]\nLaunch1=Entry,%s/marker.desktop,%s\n' "$WORK" "$WORK" > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
"$PREFIX/bin/zanfor" & ZPID=$!
wait_window Zanfor
xdotool key --clearmodifiers Tab Return
wait "$ZPID" || fail "zanfor ended with $?"
for _ in $(seq 100); do [ -f "$WORK/marker" ] && break; sleep 0.05; done
[ -f "$WORK/marker" ] || fail "the desktop entry did not run"

# Help without its viewer says so, instead of doing nothing; so does a desktop entry
# without the helper that opens it.
BROKEN=$WORK/broken
cp -a "$PREFIX" "$BROKEN"
rm "$BROKEN/bin/zanfor-help" "$BROKEN/libexec/zanfor/zanfor-open"
PATH=/usr/bin:/bin "$BROKEN/bin/zanfor" 2>/dev/null & ZPID=$!
wait_window Zanfor
xdotool key --clearmodifiers F1
wait_window "Zanfor Help"
[ "$(xdotool getactivewindow getwindowpid)" = "$ZPID" ] || fail "no message of zanfor's for the missing viewer"
xdotool key --clearmodifiers Return
wait_window Zanfor
xdotool key --clearmodifiers Escape
wait "$ZPID" || fail "zanfor ended with $?"
"$BROKEN/bin/zanfor" 2>"$WORK/broken.err" & ZPID=$!
wait_window Zanfor
xdotool key --clearmodifiers Tab Return
missing="zanfor: $BROKEN/libexec/zanfor/zanfor-open: No such file or directory"
for _ in $(seq 100); do grep -qxF "$missing" "$WORK/broken.err" && break; sleep 0.05; done
grep -qxF "$missing" "$WORK/broken.err" || fail "the missing helper is not said: $(cat "$WORK/broken.err")"
wait_window "Zanfor 1.0"
xdotool key --clearmodifiers Return
wait "$ZPID" || fail "zanfor ended with $?"

# The installed resident answers the installed zanfor-show.
"$PREFIX/bin/zanfor" --resident & RPID=$!
wait_resident "$RPID"
"$PREFIX/bin/zanfor-show" & ZPID=$!
wait_window Zanfor
[ "$(pgrep -c -f "^$PREFIX/bin/zanfor\$")" = 0 ] || fail "zanfor-show started zanfor itself"
xdotool key --clearmodifiers Escape
wait "$ZPID" || fail "zanfor-show ended with $?"
kill "$RPID"
wait "$RPID" || true

# Uninstalling removes what the install put there and a copy of the autostart example
# still as installed; a copy changed since, and a unit enabled, are named and left.
mkdir -p "$XDG_CONFIG_HOME/autostart" "$XDG_CONFIG_HOME/systemd/user/default.target.wants"
AUTOSTART=$XDG_CONFIG_HOME/autostart
cp "$PREFIX/share/zanfor/examples/zanfor-resident.desktop" "$AUTOSTART/"
sed 's/^Name=.*/Name=Zanfor, my own/' "$PREFIX/share/zanfor/examples/zanfor-resident.desktop" > "$AUTOSTART/mine.desktop"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' > "$AUTOSTART/other.desktop"
ENABLED=$XDG_CONFIG_HOME/systemd/user/default.target.wants/zanfor-resident.service
ln -s "$PREFIX/share/systemd/user/zanfor-resident.service" "$ENABLED"
said=$("$(dirname "$(readlink -f "$0")")/../../tools/uninstall.sh" "$BUILD" "$PREFIX") || fail "uninstall failed: $said"
[ ! -e "$AUTOSTART/zanfor-resident.desktop" ] || fail "uninstall left the unchanged autostart copy"
grep -qxF "removed '$AUTOSTART/zanfor-resident.desktop'" <<<"$said" || fail "uninstall did not say it removed the copy: $said"
[ -f "$AUTOSTART/mine.desktop" ] && [ -f "$AUTOSTART/other.desktop" ] || fail "uninstall removed a changed or other entry"
grep -qxF "left: $AUTOSTART/mine.desktop, changed since it was copied, starts $PREFIX/bin/zanfor: delete it or edit it" \
    <<<"$said" || fail "uninstall did not name the changed copy: $said"
! grep -qF "other.desktop" <<<"$said" || fail "uninstall named an entry not of Zanfor: $said"
grep -qxF "left: $ENABLED, which enables zanfor-resident.service of this install: delete it" <<<"$said" ||
    fail "uninstall did not name the enabled unit: $said"
left=$(find "$PREFIX" ! -type d)
[ -z "$left" ] || fail "uninstall left $left"
echo "1 passed, 0 failed"
