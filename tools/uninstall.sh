#!/usr/bin/env bash
# Removes exactly what an install of BUILD_FOLDER to PREFIX puts there: staged again to
# learn it, then each file removed, and each folder it made once it is empty. A copy
# of the autostart example that is still as installed goes too; other copies the user
# made of what it installed (an edited autostart entry, the units enabled) are named,
# since they would start a program that is gone.
# usage: tools/uninstall.sh BUILD_FOLDER PREFIX
set -euo pipefail
build=$1
given=$2 # as the install was told, which is what the files written then name
prefix=$(realpath -m "$2")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null

config=${XDG_CONFIG_HOME:-}
[[ $config == /* ]] || config=$HOME/.config
example=$prefix/share/zanfor/examples/zanfor-resident.desktop
[ -f "$example" ] || example=$stage$example
for copy in "$config"/autostart/*.desktop; do
    [ -f "$copy" ] || continue
    if cmp -s "$copy" "$example"; then
        rm -fv "$copy"
    elif grep -qF -e "$prefix/bin/zanfor" -e "$given/bin/zanfor" "$copy"; then
        echo "left: $copy, changed since it was copied, starts $prefix/bin/zanfor: delete it or edit it"
    fi
done
if [ -d "$config/systemd/user" ]; then
    find "$config/systemd/user" -type l \( -lname "$prefix/share/systemd/user/*" -o -lname "$given/share/systemd/user/*" \) |
        while read -r link; do
            echo "left: $link, which enables $(basename "$link") of this install: delete it"
        done
fi

(cd "$stage$prefix" && find . ! -type d) | while read -r file; do
    rm -fv "$prefix/${file#./}"
done
(cd "$stage$prefix" && find . -mindepth 1 -type d | sort -r) | while read -r folder; do
    rmdir "$prefix/${folder#./}" 2>/dev/null || true
done
