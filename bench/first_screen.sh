#!/usr/bin/env bash
# Seconds from a fresh clone to the first screen: clones the repository into a
# scratch directory and times `./dev.sh run` until the demo's first screen
# (shown by the headless presenter, which then ends the run with Esc). With a
# reference commit, the same is timed for it in the same run and the ratio
# printed. The packages must be present already (run ./dev.sh run once), so
# only cloning, configuring and building are measured.
#
# Usage: bench/first_screen.sh [REFERENCE_COMMIT]   (JOBS sets the build's jobs, default 4)
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
ref=${1:-}
export JOBS=${JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# first_screen COMMIT: prints the seconds, or fails when no first screen came.
first_screen() {
    local dir=$work/clone-$1
    local start end
    start=$(date +%s.%N)
    git clone -q "$repo" "$dir" && git -C "$dir" checkout -q "$1" || return 1
    (cd "$dir" && MENU_HEADLESS_KEYS='{Esc}' MENU_HEADLESS_DUMP=$dir/first.txt \
        ./dev.sh run >"$dir/run.log" 2>&1)
    end=$(date +%s.%N)
    grep -q . "$dir/first.txt" 2>/dev/null || { tail -5 "$dir/run.log"; return 1; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", e - s }'
}

head=$(git -C "$repo" rev-parse --short HEAD)
t=$(first_screen "$head") || { echo "no first screen for $head"; exit 1; }
echo "HEAD $head: $t s to the first screen (JOBS=$JOBS)"
if [ -n "$ref" ]; then
    r=$(first_screen "$ref") || { echo "no first screen for $ref"; exit 1; }
    echo "reference $ref: $r s"
    awk -v t="$t" -v r="$r" 'BEGIN { printf "ratio HEAD / reference: %.2f\n", t / r }'
fi
