# Sourced by the scripts that drive real windows: a private X server and window
# manager, and a wait for a window by its title.

# require TOOL...: ends the test as skipped (77, for CTest), naming what is missing,
# when one of the programs it drives is not installed.
require() {
    local missing=()
    for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "SKIP: not installed: ${missing[*]}"
    [ -z "${WORK:-}" ] || rm -rf "$WORK"
    exit 77
}

# wait_resident PID: until the resident listens and its toolkit is up (its prepared
# launcher window exists, unmapped): a press before that is, rightly, served by a
# fresh zanfor. Fails after 10 s.
wait_resident() {
    for _ in $(seq 200); do
        [ -S "$XDG_RUNTIME_DIR/zanfor-resident.socket" ] && [ -n "$(xdotool search --pid "$1" 2>/dev/null)" ] &&
            { sleep 0.2; return 0; }
        sleep 0.05
    done
    echo "FAIL: the resident did not come up" >&2
    exit 1
}

# new_case_home [FOLDER...]: a fresh folder WORK for the case, with the test's own HOME,
# XDG_CONFIG_HOME (and its zanfor folder), a private XDG_RUNTIME_DIR and TMPDIR in it,
# each FOLDER made there too, and no session bus or Wayland display of the caller's.
new_case_home() {
    WORK=$(mktemp -d)
    export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/zanfor" "$XDG_RUNTIME_DIR" "$TMPDIR"
    local folder
    for folder in "$@"; do mkdir -p "$WORK/$folder"; done
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
}

# window_manager_announced: until a window manager has announced itself on the root
# window (_NET_SUPPORTING_WM_CHECK), at most 15 s; its status says whether it did.
window_manager_announced() {
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.05
    done
    return 1
}

# start_x_session WORK [SCREEN]: Xvfb on a free display, a window manager on it
# (openbox, or ZANFOR_E2E_WM; "none" for none); sets DISPLAY, XPID and WMPID. Call
# stop_x_session when done.
start_x_session() {
    local work=$1 screen=${2:-1024x768x24}
    exec 3> "$work/display"
    Xvfb -displayfd 3 -noreset -screen 0 "$screen" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    XPID=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    exec 3>&-
    export DISPLAY=:$(cat "$work/display")
    [ "${ZANFOR_E2E_WM:-}" != none ] || return 0
    "${ZANFOR_E2E_WM:-openbox}" >/dev/null 2>&1 &
    WMPID=$!
    window_manager_announced || true
}

# What a case started goes when it ends: the processes it noted in PIDS, its X
# session and its folder WORK. For `trap end_e2e_case EXIT`.
PIDS=()
end_e2e_case() {
    kill "${PIDS[@]}" 2>/dev/null || true
    stop_x_session
    rm -rf "$WORK"
}
fail() { echo "FAIL: $*" >&2; exit 1; }

stop_x_session() {
    kill "${WMPID:-}" 2>/dev/null || true
    wait "${WMPID:-}" 2>/dev/null || true
    kill "${XPID:-}" 2>/dev/null || true
}

# wait_window TITLE: until a visible window of exactly that title exists and has the
# focus (asked for, where the window manager did not give it); fails after 10 s.
wait_window() {
    local title=$1 id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n1 || true)
        if [ -n "$id" ]; then
            [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] && { sleep 0.1; return 0; }
            xdotool windowactivate "$id" 2>/dev/null || true
        fi
        sleep 0.05
    done
    local active
    active=$(xdotool getactivewindow 2>/dev/null || echo none)
    echo "FAIL: no active window titled '$title' (shown: ${id:-none}; active: $active" \
        "'$(xdotool getwindowname "$active" 2>/dev/null || true)')" >&2
    [ -z "$id" ] || xprop -id "$id" WM_STATE _NET_WM_STATE WM_HINTS _NET_WM_USER_TIME WM_TRANSIENT_FOR >&2 || true
    exit 1
}
