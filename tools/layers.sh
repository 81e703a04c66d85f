#!/usr/bin/env bash
# The include graph of src/, one line per pair of folders ("ui -> core  6"), and a
# check that every arrow points down a layer or stays in its folder:
#   app -> ui -> core -> store -> platform -> show;  help -> platform;  open -> platform.
# show/ is zanfor-show and its half of the resident's protocol, plain C and the C
# library only: the folder of the sockets, the request, the replies. The layers above
# use its rules rather than write them again.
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

status=0
while read -r count from to; do
    verdict=ok
    if [ "$from" != "$to" ] && ! [[ " ${below[$from]-} " == *" $to "* ]]; then
        verdict="UP OR ACROSS A LAYER"
        status=1
    fi
    printf '%-9s -> %-9s %4d  %s\n' "$from" "$to" "$count" "$verdict"
done < <(cd "$SRC" && grep -rHo '^#include "[a-z]*/' --include='*.h' --include='*.cpp' --include='*.c' . |
    sed -E 's#^\./([a-z]+)/[^:]*:\#include "([a-z]+)/$#\1 \2#' | sort | uniq -c | awk '{print $1, $2, $3}')
exit $status
