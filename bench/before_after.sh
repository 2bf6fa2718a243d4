#!/usr/bin/env bash
# Today's script, value and definition benchmarks, and the menu start-up,
# before and after in one run: builds BASE (default: main) in a second build
# directory next to the working tree's, both as Release, then runs each
# Google Benchmark program of both builds in turns (pinned to one processor)
# and prints every benchmark's time after / before.
#
# Usage: bench/before_after.sh [BASE]   (JOBS sets the build's jobs, default 4)
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-main}
jobs=${JOBS:-4}
after=$repo/build-bench-after
before=$repo/build-bench-before
source_before=$before/source
benches=(bench_script_loop bench_values bench_pattern bench_definition_files)

rm -rf "$source_before"
mkdir -p "$source_before"
git -C "$repo" archive "$base" | tar -x -C "$source_before"
for pair in "$repo:$after" "$source_before:$before/build"; do
    src=${pair%%:*} dir=${pair##*:}
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMENU_TESTS=ON >/dev/null
    cmake --build "$dir" -j "$jobs" --target "${benches[@]}" menu >"$dir/bench-build.log" 2>&1 ||
        { tail -20 "$dir/bench-build.log"; echo "the build in $dir failed"; exit 1; }
done

pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(( $(nproc) - 1 ))")
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for round in 1 2; do
    for b in "${benches[@]}"; do
        for side in before after; do
            exe=$before/build/$b
            [ "$side" = after ] && exe=$after/$b
            [ -x "$exe" ] || continue
            "${pin[@]}" "$exe" --benchmark_format=csv 2>/dev/null |
                awk -F, -v side="$side" 'NR > 1 && $1 !~ /^"?name/ && $3 != "" {
                    gsub(/"/, "", $1); print side "," $1 "," $3 }' >>"$results/times.csv"
        done
    done
done
# The smaller of the two rounds' times of each benchmark, after / before.
awk -F, '{ key = $2; t = $3 + 0
           if ($1 == "before") { if (!(key in b) || t < b[key]) b[key] = t }
           else { if (!(key in a) || t < a[key]) a[key] = t } }
     END { printf "%-58s %14s %14s %8s\n", "benchmark", "before", "after", "ratio"
           for (k in a) if (k in b && b[k] > 0)
               printf "%-58s %14.0f %14.0f %8.2f\n", k, b[k], a[k], a[k] / b[k] }' \
    "$results/times.csv" | sort
echo "(times in the benchmark's unit, real time; ratio = after / before; base: $base)"
if [ -x "$repo/bench/menu_startup.sh" ]; then
    for side in before after; do
        dir=$after
        [ "$side" = before ] && dir=$before/build
        echo "menu start-up, $side:"
        "$repo/bench/menu_startup.sh" "$dir" 7 2>&1 | tail -3 || true
    done
fi
