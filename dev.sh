#!/usr/bin/env bash
# Zanfor's one entry point for developers: ./dev.sh build | run | test | install [prefix] | uninstall [prefix]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

# Debian 12 packages the build, the tests and the screenshots need.
PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev qt6-wayland libglib2.0-dev
          libwayland-dev wayland-protocols
          xvfb xauth xdotool openbox x11-utils dbus imagemagick desktop-file-utils fonts-dejavu-core
          libx11-dev libxcb1-dev libxtst-dev libxdamage-dev bc clang-format appstream man-db weston
          herbstluftwm metacity mutter xfwm4 icewm marco kwin-x11 kwin-style-breeze fluxbox awesome sway foot strace python3 python3-pyatspi python3-gi
          at-spi2-core systemd orca)
# hardening-check, for the test that the installed programs are built as Debian builds them.
PACKAGES+=(devscripts)

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Zanfor needs these packages first:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

build() { # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
build)
    ensure_packages; build build ;;
run)
    ensure_packages; build build; exec build/src/zanfor ;;
test)
    ensure_packages; build build
    ctest --test-dir build --output-on-failure -j"$(nproc)" ;;
install)
    # What users run: optimised, hardened as Debian's packages are, stripped, without the tests.
    ensure_packages; build build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZANFOR_HARDEN=ON
    cmake --install build-release --prefix "${2:-$HOME/.local}" --strip ;;
uninstall)
    # Exactly what an install to that prefix puts there, and the copies of it that are left.
    ensure_packages; build build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZANFOR_HARDEN=ON
    tools/uninstall.sh build-release "${2:-$HOME/.local}" ;;
*)
    echo "usage: ./dev.sh build | run | test | install [prefix] | uninstall [prefix] (prefix: ~/.local)" >&2
    exit 2 ;;
esac
