#!/usr/bin/env bash
# Start-up of zanfor, cold and through a resident (zanfor-show), against a bare Qt
# dialog holding the same items, side by side in alternating rounds under Xvfb +
# openbox, with 10 and with 32,767 items: from exec to the window's first drawing
# and to its activation; and the resident's memory.
# usage: bench/startup.sh [build folder, default build] [pairs, default 15]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD=${1:-build}
PAIRS=${2:-15}
TIMER=$BUILD/bench/startup_timer
WORK=$(mktemp -d)
export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_RUNTIME_DIR=$WORK/run XDG_CACHE_HOME=$WORK/cache
mkdir -p "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
source tests/e2e/xsession.sh
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK"
fc-cache >/dev/null 2>&1 || true

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for count in 10 32767; do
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
    : > "$WORK/z"; : > "$WORK/b"; : > "$WORK/s"
    for _ in $(seq "$PAIRS"); do
        "$TIMER" "$BUILD/src/zanfor" >> "$WORK/z"
        "$TIMER" -p "$RPID" "$BUILD/src/zanfor-show" >> "$WORK/s"
        "$TIMER" "$BUILD/bench/bare_dialog" >> "$WORK/b"
    done
    sleep 0.5
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$RPID/status")
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$RPID/smaps_rollup")
    kill "$RPID"; wait "$RPID" 2>/dev/null || true
    # Columns of the timer: first drawn, exited after Esc, active.
    zd=$(cut -d' ' -f1 "$WORK/z" | median); ze=$(cut -d' ' -f2 "$WORK/z" | median); za=$(cut -d' ' -f3 "$WORK/z" | median)
    sd=$(cut -d' ' -f1 "$WORK/s" | median); sa=$(cut -d' ' -f3 "$WORK/s" | median)
    bd=$(cut -d' ' -f1 "$WORK/b" | median); be=$(cut -d' ' -f2 "$WORK/b" | median); ba=$(cut -d' ' -f3 "$WORK/b" | median)
    printf '%6d items: bare dialog drawn %6.1f ms, active %6.1f, closed %6.1f\n' "$count" "$bd" "$ba" "$be"
    printf '%6d items: zanfor      drawn %6.1f ms, active %6.1f, closed %6.1f | ratio drawn %.2f\n' \
        "$count" "$zd" "$za" "$ze" "$(echo "$zd / $bd" | bc -l)"
    printf '%6d items: zanfor-show drawn %6.1f ms, active %6.1f | ratio drawn %.2f | resident RSS %d KiB, PSS %d KiB\n' \
        "$count" "$sd" "$sa" "$(echo "$sd / $bd" | bc -l)" "$rss" "$pss"
done
