#!/usr/bin/env bash
# Start-up of zanfor, cold and through a resident (zanfor-show), against a bare Qt
# dialog holding the same items and against the floor of any pop-up (a plain xcb
# window made and drawn by a fresh process, and the same window kept by a resident
# xcb server for a libc-only client), side by side in alternating rounds under Xvfb +
# openbox, with 10 to 32,767 items: from exec to the window's first drawing and to its
# activation; and the resident's memory. Cold figures are given against the cold
# floor, resident ones against the resident floor, all against the bare dialog; the
# first press of a session with the socket unit (the press starts the resident, as
# systemd does) against a cold start.
# usage: bench/startup.sh [build folder, default build] [pairs, default 15]
# COUNTS="10 32767" limits the list sizes; FIRST_PRESS=0 leaves out the first press
# (for a build from before the socket unit); BASELINE=<build folder> times that
# build's cold start too, in the same rounds (the commit before a change, built beside).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD=${1:-build}
PAIRS=${2:-15}
TIMER=$BUILD/bench/startup_timer
WORK=$(mktemp -d)
export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_RUNTIME_DIR=$WORK/run XDG_CACHE_HOME=$WORK/cache
mkdir -p "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$WORK/activated"; chmod 700 "$XDG_RUNTIME_DIR" "$WORK/activated"
SOCKET=zanfor-resident.socket
unset DBUS_SESSION_BUS_ADDRESS
source tests/e2e/xsession.sh
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK"
fc-cache >/dev/null 2>&1 || true

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

FLOOR_SOCKET=$WORK/floor.socket
"$BUILD/bench/floor_resident" "$FLOOR_SOCKET" & FPID=$!
trap 'kill "$FPID" 2>/dev/null; stop_x_session; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [ -S "$FLOOR_SOCKET" ] && break; sleep 0.05; done
ratio() { echo "$1 / $2" | bc -l; }

for count in ${COUNTS:-10 100 1000 10000 32767}; do
    { echo "[Settings]"; echo "Taskman.exe=true";
      for n in $(seq "$count"); do echo "Launch$n=Program number $n,/usr/bin/program-$n,/home/user/$n"; done; } \
        > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
    "$TIMER" "$BUILD/src/zanfor" >/dev/null && "$TIMER" "$BUILD/bench/bare_dialog" >/dev/null || { echo "startup_timer failed: $?" >&2; exit 1; } # warm caches
    # The resident of the previous round was killed and left its socket file behind.
    rm -f "$XDG_RUNTIME_DIR/zanfor-resident.socket"
    "$BUILD/src/zanfor" --resident & RPID=$!
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/zanfor-resident.socket" ] && break; sleep 0.05; done
    # It listens before the toolkit is up; a request that gets no answer within 100 ms
    # makes zanfor-show start zanfor cold, which is not what is timed here.
    sleep 0.5
    "$TIMER" -p "$RPID" "$BUILD/src/zanfor-show" >/dev/null # its first cycle warms it
    : > "$WORK/z"; : > "$WORK/b"; : > "$WORK/s"; : > "$WORK/fc"; : > "$WORK/fr"; : > "$WORK/fp"; : > "$WORK/zb"
    for _ in $(seq "$PAIRS"); do
        "$TIMER" "$BUILD/bench/floor_cold" >> "$WORK/fc"
        "$TIMER" "$BUILD/src/zanfor" >> "$WORK/z"
        "$TIMER" -p "$FPID" "$BUILD/bench/floor_show" "$FLOOR_SOCKET" >> "$WORK/fr"
        "$TIMER" -p "$RPID" "$BUILD/src/zanfor-show" >> "$WORK/s"
        "$TIMER" "$BUILD/bench/bare_dialog" >> "$WORK/b"
        [ -z "${BASELINE:-}" ] || "$TIMER" "$BASELINE/src/zanfor" >> "$WORK/zb"
        # The first press of a session with the socket unit: the press starts the resident.
        [ "${FIRST_PRESS:-1}" = 1 ] || continue
        XDG_RUNTIME_DIR=$WORK/activated systemd-socket-activate -l "$WORK/activated/$SOCKET" \
            -E HOME -E XDG_CONFIG_HOME -E XDG_RUNTIME_DIR -E DISPLAY "$BUILD/src/zanfor" --resident 2>/dev/null & APID=$!
        for _ in $(seq 100); do [ -S "$WORK/activated/$SOCKET" ] && break; sleep 0.01; done
        XDG_RUNTIME_DIR=$WORK/activated "$TIMER" -p "$APID" "$BUILD/src/zanfor-show" >> "$WORK/fp"
        kill "$APID"; wait "$APID" 2>/dev/null || true
        rm -f "$WORK/activated/$SOCKET"
    done
    sleep 0.5
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$RPID/status")
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$RPID/smaps_rollup")
    kill "$RPID"; wait "$RPID" 2>/dev/null || true
    # Columns of the timer: first drawn, exited after Esc, active.
    col() { cut -d' ' -f"$2" "$WORK/$1" | median; }
    zd=$(col z 1); ze=$(col z 2); za=$(col z 3)
    sd=$(col s 1); sa=$(col s 3)
    bd=$(col b 1); be=$(col b 2); ba=$(col b 3)
    fcd=$(col fc 1); frd=$(col fr 1); fpd=$(col fp 1 || true)
    printf '%6d items: floor cold %5.1f ms drawn, floor resident %5.1f; bare dialog drawn %6.1f ms, active %6.1f, closed %6.1f\n' \
        "$count" "$fcd" "$frd" "$bd" "$ba" "$be"
    printf '%6d items: zanfor      drawn %6.1f ms, active %6.1f, closed %6.1f | %.2fx bare dialog, %.2fx cold floor\n' \
        "$count" "$zd" "$za" "$ze" "$(ratio "$zd" "$bd")" "$(ratio "$zd" "$fcd")"
    printf '%6d items: zanfor-show drawn %6.1f ms, active %6.1f | %.2fx bare dialog, %.2fx resident floor | resident RSS %d KiB, PSS %d KiB\n' \
        "$count" "$sd" "$sa" "$(ratio "$sd" "$bd")" "$(ratio "$sd" "$frd")" "$rss" "$pss"
    [ -z "${BASELINE:-}" ] || printf '%6d items: zanfor of %s drawn %6.1f ms | this one %.2fx it\n' \
        "$count" "$BASELINE" "$(col zb 1)" "$(ratio "$zd" "$(col zb 1)")"
    [ "${FIRST_PRESS:-1}" = 1 ] || continue
    printf '%6d items: first press drawn %6.1f ms (the socket unit starts the resident) | %.2fx cold zanfor\n' \
        "$count" "$fpd" "$(ratio "$fpd" "$zd")"
done
