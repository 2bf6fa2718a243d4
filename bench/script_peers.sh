#!/usr/bin/env bash
# The script loops against other interpreters in one run: installs dash,
# busybox and lua5.4 when missing (apt-get, through sudo when not root), then
# runs bench_script_loop of BUILD_DIR pinned to one processor (taskset), which
# prints each peer's time per loop turn and its ratio to the script's.
#
# Usage: bench/script_peers.sh [BUILD_DIR]   (default: build)
set -eu

build=${1:-build}
bench=$build/bench_script_loop
[ -x "$bench" ] || { echo "$bench is not built (cmake --build $build --target bench_script_loop)"; exit 1; }

missing=()
for tool in dash:dash busybox:busybox lua5.4:lua5.4 bash:bash; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(( $(nproc) - 1 ))")
"${pin[@]}" "$bench"
