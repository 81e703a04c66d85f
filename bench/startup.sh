#!/usr/bin/env bash
# Start-up of zanfor, cold and through a resident (zanfor-show), against a bare Qt
# dialog holding the same items and against the floor of any pop-up (a plain xcb
# window made and drawn by a fresh process, and the same window kept by a resident
# xcb server for a libc-only client), side by side in alternating rounds under Xvfb,
# with no window manager and under openbox, with 10 to 32,767 items: from exec to the
# window's map (its MapNotify), to its first drawing and to its activation; and the
# resident's memory. Cold figures are given against the cold floor, resident ones
# against the resident floor, all against the bare dialog; the first press of a
# session with the socket unit (the press starts the resident, as systemd does)
# against a cold start. The load average is printed before and after each session.
# usage: bench/startup.sh [build folder, default build] [pairs, default 15]
# COUNTS="10 32767" limits the list sizes; WMS="none openbox" the window managers
# ("none" for none); FIRST_PRESS=0 leaves out the first press (for a build from before
# the socket unit); BASELINE=<build folder> times that build's cold start and its
# resident too, in the same rounds (the commit before a change, built beside).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD=${1:-build}
PAIRS=${2:-15}
TIMER=$BUILD/bench/startup_timer
WORK=$(mktemp -d)
export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_RUNTIME_DIR=$WORK/run XDG_CACHE_HOME=$WORK/cache
BASE_RUN=$WORK/base-run
mkdir -p "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$WORK/activated" "$BASE_RUN"
chmod 700 "$XDG_RUNTIME_DIR" "$WORK/activated" "$BASE_RUN"
SOCKET=zanfor-resident.socket
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
source tests/e2e/xsession.sh
FPID="" RPID="" BPID=""
end_session() {
    kill $FPID $RPID $BPID 2>/dev/null || true
    wait $FPID $RPID $BPID 2>/dev/null || true
    FPID="" RPID="" BPID=""
    stop_x_session
    WMPID="" XPID=""
}
trap 'end_session; rm -rf "$WORK"' EXIT
fc-cache >/dev/null 2>&1 || true

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "$1 / $2" | bc -l; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# start_resident BUILD RUNTIME_FOLDER: a resident of that build listening there, its
# toolkit up; sets STARTED to its pid.
start_resident() {
    rm -f "$2/$SOCKET" # left by the resident of the previous round, which was killed
    XDG_RUNTIME_DIR=$2 "$1/src/zanfor" --resident & STARTED=$!
    for _ in $(seq 100); do [ -S "$2/$SOCKET" ] && break; sleep 0.05; done
    # It listens before the toolkit is up; a request that gets no answer within 100 ms
    # makes zanfor-show start zanfor cold, which is not what is timed here.
    sleep 0.5
    XDG_RUNTIME_DIR=$2 "$TIMER" -p "$STARTED" "$1/src/zanfor-show" >/dev/null # its first cycle warms it
}

session() {
    local wm=$1
    ZANFOR_E2E_WM=$wm start_x_session "$WORK"
    echo "--- window manager: $wm; load before: $(load)"
    local floor_socket=$WORK/floor.socket
    rm -f "$floor_socket"
    "$BUILD/bench/floor_resident" "$floor_socket" & FPID=$!
    for _ in $(seq 100); do [ -S "$floor_socket" ] && break; sleep 0.05; done
    for count in ${COUNTS:-10 100 1000 10000 32767}; do
        { echo "[Settings]"; echo "Taskman.exe=true";
          for n in $(seq "$count"); do echo "Launch$n=Program number $n,/usr/bin/program-$n,/home/user/$n"; done; } \
            > "$XDG_CONFIG_HOME/zanfor/ZANFOR.INI"
        "$TIMER" "$BUILD/src/zanfor" >/dev/null && "$TIMER" "$BUILD/bench/bare_dialog" >/dev/null ||
            { echo "startup_timer failed: $?" >&2; exit 1; } # warm caches
        start_resident "$BUILD" "$XDG_RUNTIME_DIR"; RPID=$STARTED
        [ -z "${BASELINE:-}" ] || { start_resident "$BASELINE" "$BASE_RUN"; BPID=$STARTED; }
        for f in z b s fc fr fp zb sb; do : > "$WORK/$f"; done
        for _ in $(seq "$PAIRS"); do
            "$TIMER" "$BUILD/bench/floor_cold" >> "$WORK/fc"
            "$TIMER" "$BUILD/src/zanfor" >> "$WORK/z"
            "$TIMER" -p "$FPID" "$BUILD/bench/floor_show" "$floor_socket" >> "$WORK/fr"
            "$TIMER" -p "$RPID" "$BUILD/src/zanfor-show" >> "$WORK/s"
            "$TIMER" "$BUILD/bench/bare_dialog" >> "$WORK/b"
            if [ -n "${BASELINE:-}" ]; then
                "$TIMER" "$BASELINE/src/zanfor" >> "$WORK/zb"
                XDG_RUNTIME_DIR=$BASE_RUN "$TIMER" -p "$BPID" "$BASELINE/src/zanfor-show" >> "$WORK/sb"
            fi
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
        kill $RPID $BPID; wait $RPID $BPID 2>/dev/null || true; RPID="" BPID=""
        # Columns of the timer: first drawn, exited after Esc, active, mapped.
        col() { cut -d' ' -f"$2" "$WORK/$1" | median; }
        zm=$(col z 4); zd=$(col z 1); ze=$(col z 2); za=$(col z 3)
        sm=$(col s 4); sd=$(col s 1); sa=$(col s 3)
        bm=$(col b 4); bd=$(col b 1); be=$(col b 2); ba=$(col b 3)
        fcm=$(col fc 4); fcd=$(col fc 1); frm=$(col fr 4); frd=$(col fr 1)
        printf '%-7s %6d items: floor cold mapped %5.1f ms, drawn %5.1f | floor resident mapped %5.1f, drawn %5.1f\n' \
            "$wm" "$count" "$fcm" "$fcd" "$frm" "$frd"
        printf '%-7s %6d items: bare dialog mapped %6.1f ms, drawn %6.1f, active %6.1f, closed %6.1f\n' \
            "$wm" "$count" "$bm" "$bd" "$ba" "$be"
        printf '%-7s %6d items: zanfor      mapped %6.1f ms, drawn %6.1f, active %6.1f, closed %6.1f | drawn %.2fx bare dialog, %.2fx cold floor\n' \
            "$wm" "$count" "$zm" "$zd" "$za" "$ze" "$(ratio "$zd" "$bd")" "$(ratio "$zd" "$fcd")"
        printf '%-7s %6d items: zanfor-show mapped %6.1f ms, drawn %6.1f, active %6.1f | mapped %.2fx, drawn %.2fx resident floor | resident RSS %d KiB, PSS %d KiB\n' \
            "$wm" "$count" "$sm" "$sd" "$sa" "$(ratio "$sm" "$frm")" "$(ratio "$sd" "$frd")" "$rss" "$pss"
        if [ -n "${BASELINE:-}" ]; then
            printf '%-7s %6d items: zanfor of %s mapped %6.1f ms, drawn %6.1f | this one drawn %.2fx it\n' \
                "$wm" "$count" "$BASELINE" "$(col zb 4)" "$(col zb 1)" "$(ratio "$zd" "$(col zb 1)")"
            printf '%-7s %6d items: zanfor-show of %s mapped %6.1f ms, drawn %6.1f, active %6.1f | this one mapped %.2fx, drawn %.2fx, active %.2fx it\n' \
                "$wm" "$count" "$BASELINE" "$(col sb 4)" "$(col sb 1)" "$(col sb 3)" "$(ratio "$sm" "$(col sb 4)")" \
                "$(ratio "$sd" "$(col sb 1)")" "$(ratio "$sa" "$(col sb 3)")"
        fi
        [ "${FIRST_PRESS:-1}" = 1 ] || continue
        printf '%-7s %6d items: first press drawn %6.1f ms (the socket unit starts the resident) | %.2fx cold zanfor\n' \
            "$wm" "$count" "$(col fp 1)" "$(ratio "$(col fp 1)" "$zd")"
    done
    echo "--- window manager: $wm; load after: $(load)"
    end_session
}

for wm in ${WMS:-none openbox}; do session "$wm"; done
