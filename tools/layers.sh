#!/usr/bin/env bash
# The include graph of src/, one line per pair of folders ("ui -> core  6"), with
# src/platform/ as its rooms ("core -> platform/launch  3"), and a check that every
# arrow points down a layer or stays in its folder:
#   app -> ui -> core -> store -> platform -> show;  help -> platform;  open -> platform.
# Inside platform/ the rooms stand on each other so (an arrow up would be a cycle):
#   launch -> desktop, display, files, base;  desktop -> files, base;
#   files, ipc, display -> base;  ipc -> show.
# From the layers above, an include of a room names its face, the header named after
# the room (platform/launch/Launch.h); the rest of a room is its own. zanfor-open
# (open/) links no Qt and takes the plain headers it shares with the launch and
# desktop rooms one by one. show/ is zanfor-show and its half of the resident's
# protocol, plain C and the C library only: the folder of the sockets, the request,
# the replies. The layers above use its rules rather than write them again.
# usage: tools/layers.sh [SRC_FOLDER]
set -euo pipefail
SRC=${1:-$(dirname "$(readlink -f "$0")")/../src}

declare -A below=(
    [app]="ui core store platform show"
    [ui]="core store platform"
    [core]="store platform show"
    [store]="platform"
    [platform]="show"
    [help]="platform"
    [show]=""
    [open]="platform"
)
declare -A rooms_below=(
    [launch]="desktop display files base"
    [desktop]="files base"
    [files]="base"
    [ipc]="base"
    [display]="base"
    [base]=""
)

# May the folder or room from include one of to?
allowed() {
    local from=$1 to=$2
    [ "$from" = "$to" ] && return 0
    case "$from:$to" in
    platform/*:platform/*)
        [ -n "${rooms_below[${from#platform/}]+x}" ] && [[ " ${rooms_below[${from#platform/}]} " == *" ${to#platform/} "* ]] ;;
    platform/*:*)
        [ -n "${rooms_below[${from#platform/}]+x}" ] && [[ " ${below[platform]} " == *" $to "* ]] ;;
    *:platform/*)
        [ -n "${rooms_below[${to#platform/}]+x}" ] && [[ " ${below[$from]-} " == *" platform "* ]] ;;
    *)
        [[ " ${below[$from]-} " == *" $to "* ]] ;;
    esac
}

# One line an include: "pair FROM TO", and "face FILE INCLUDE" where a layer above
# platform/ (but open/) names a room's header other than its face. A file right in
# platform/, outside any room, stands as the room "platform".
includes() {
    cd "$SRC" && grep -rHo '^#include "[a-z]*/[^"]*"' --include='*.h' --include='*.cpp' --include='*.c' . |
        awk '
        function node(path, parts, n) {
            n = split(path, parts, "/")
            if (parts[1] != "platform") return parts[1]
            return n >= 3 ? "platform/" parts[2] : "platform"
        }
        {
            split($0, halves, ":#include \"")
            file = halves[1]; sub(/^\.\//, "", file)
            target = halves[2]; sub(/"$/, "", target)
            from = node(file); to = node(target)
            print "pair", from, to
            if (to ~ /^platform\// && from !~ /^platform/ && from != "open") {
                room = substr(to, 10); name = target; sub(/.*\//, "", name)
                if (name != toupper(substr(room, 1, 1)) substr(room, 2) ".h") print "face", file, target
            }
        }'
}

status=0
lines=$(includes)
while read -r count from to; do
    verdict=ok
    if ! allowed "$from" "$to"; then
        verdict="UP OR ACROSS A LAYER"
        status=1
    fi
    printf '%-17s -> %-17s %4d  %s\n' "$from" "$to" "$count" "$verdict"
done < <(grep '^pair ' <<<"$lines" | cut -d' ' -f2- | sort | uniq -c | awk '{print $1, $2, $3}')
while read -r file target; do
    printf '%s includes %s, not its room'"'"'s face\n' "$file" "$target"
    status=1
done < <(grep '^face ' <<<"$lines" | cut -d' ' -f2- || true)
exit $status
