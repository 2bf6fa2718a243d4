#!/usr/bin/env bash
# Peak memory (max RSS) of the menu program with 16 menus open one inside the
# other, in graphics mode against text mode, in the same run. Each menu in
# graphics mode holds a 640x480 virtual buffer for the pixels under it.
#
# Usage: bench/graphics_memory.sh BUILD_DIR [RUNS]   (default 5 runs each; medians)
set -u

build=${1:?usage: graphics_memory.sh BUILD_DIR [RUNS]}
runs=${2:-5}
menu=$(cd "$build" && pwd)/menu
[ -x "$menu" ] || { echo "$menu is not built"; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Menus m1..m16, each opening the next, stepped across the screen; m17 ends.
{
    for i in $(seq 1 16); do
        echo "menu m$i at $((i % 12 + 1)),$((i * 2)) dims 8,30 border double shadow name Level$i"
        echo "item Deeper menu m$((i + 1))"
        echo "item Back return 1"
    done
    echo "menu m17 at 14,40 dims 5,20"
    echo "item Stop return 9"
    echo "item Back return 1"
} >"$work/nested.dat"

# rss MODE_OPTIONS...: median peak RSS in KiB over the runs.
rss() {
    local values=()
    for _ in $(seq 1 "$runs"); do
        MENU_HEADLESS_KEYS='{Enter*16}{wait}' MENU_HEADLESS_ESC_LIMIT=40 \
            /usr/bin/time -f %M -o "$work/rss" "$menu" -f "$work/nested.dat" "$@" \
            >/dev/null 2>&1 </dev/null
        values+=("$(tail -1 "$work/rss")")
    done
    printf '%s\n' "${values[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

text=$(rss)
graphics=$(rss -g)
echo "peak RSS, 16 nested menus: text ${text} KiB, graphics ${graphics} KiB"
awk -v g="$graphics" -v t="$text" 'BEGIN {printf "ratio graphics / text: %.2f\n", g / t}'
