#!/usr/bin/env bash
# Benchmark of the standalone sedit tool on a large INI file: an edit of one
# key in a section near the end, side by side with `sed -i` doing the same
# substitution and with `cp` of the same file, plus the peak memory of sedit
# on a 5 MB and a 50 MB file.
#
#   bench/sedit_bench.sh [BUILD_DIR [WORK_DIR [RUNS]]]
#
# BUILD_DIR holds the sedit executable (default: build/ next to bench/);
# WORK_DIR receives the generated files (default: a new temporary directory,
# removed at the end). Times are medians of RUNS runs (default 7), in seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
sedit=$(cd "$build" && pwd)/sedit
runs=${3:-7}
if [ -n "${2:-}" ]; then
    work=$2
    mkdir -p "$work"
    cleanup() { :; }
else
    work=$(mktemp -d)
    cleanup() { rm -rf "$work"; }
fi
trap cleanup EXIT
[ -x "$sedit" ] || { echo "no sedit executable in $build" >&2; exit 2; }

# A deterministic INI file of SECTIONS sections of ten keys (200000 give about 50 MB).
generate() {
    python3 - "$1" <<'PY'
import sys
n = int(sys.argv[1])
out = sys.stdout
out.write("; synthetic test file\n")
for s in range(n):
    out.write("[section%d]\n" % s)
    for k in range(10):
        out.write("key%d = val%d_%d_abcd\n" % (k, s, k))
    out.write("\n")
PY
}

now() { date +%s%N; }

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# time_runs NAME COMMAND...: runs a fresh copy of the base file through
# COMMAND (the copy's path is appended) RUNS times; prints the median.
time_runs() {
    local samples=() i start end
    for ((i = 0; i < runs; i++)); do
        rm -f "$work"/edit.*
        cp "$work/base.ini" "$work/edit.ini"
        start=$(now)
        "$@" "$work/edit.ini" >/dev/null
        end=$(now)
        samples+=($(( (end - start) / 1000 )))
    done
    printf '%s\n' "${samples[@]}" | median
}

sedit_edit() { # sedit FLAGS FILE
    local flags=$1 file=$2
    "$sedit" "$flags" "$(dirname "$file")" "$(basename "$file")" "$section" key5 "= NEW" s
}
sedit_w() { sedit_edit -Iw "$1"; }
sedit_wq() { sedit_edit -Iwq "$1"; }
sed_edit() { sed -i "/^\[$section\]\$/,/^\[/ s/^key5 = .*/key5 = NEW/" "$1"; }
cp_file() { cp "$1" "$1.copy"; }
cp_sync() { cp "$1" "$1.copy" && sync "$1.copy"; }

sections=200000
section=section$((sections - 10))
echo "generating $sections sections..." >&2
generate $sections >"$work/base.ini"
size=$(stat -c %s "$work/base.ini")

# The two editors must agree before they are timed.
cp "$work/base.ini" "$work/a.ini"
cp "$work/base.ini" "$work/b.ini"
sedit_wq "$work/a.ini"
sed_edit "$work/b.ini"
cmp -s "$work/a.ini" "$work/b.ini" || { echo "sedit and sed disagree" >&2; exit 1; }
rm -f "$work/a.ini" "$work/b.ini"

t_sedit=$(time_runs sedit_w)
t_sedit_q=$(time_runs sedit_wq)
t_sed=$(time_runs sed_edit)
t_cp=$(time_runs cp_file)
t_cp_sync=$(time_runs cp_sync)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
secs() { awk -v a="$1" 'BEGIN { printf "%.3f", a / 1e6 }'; }

printf '\nfile: %d bytes, edit of key5 in [%s], median of %d runs\n\n' "$size" "$section" "$runs"
printf '%-34s %9s %9s %9s %12s\n' "command" "seconds" "vs sed" "vs cp" "vs cp+sync"
row() {
    printf '%-34s %9s %9s %9s %12s\n' "$1" "$(secs "$2")" "$(ratio "$2" "$t_sed")" \
        "$(ratio "$2" "$t_cp")" "$(ratio "$2" "$t_cp_sync")"
}
row "sedit -Iw (with backup)" "$t_sedit"
row "sedit -Iwq (no backup)" "$t_sedit_q"
row "sed -i" "$t_sed"
row "cp" "$t_cp"
row "cp + sync FILE" "$t_cp_sync"

# Peak memory must not grow with the file.
generate $((sections / 10)) >"$work/small.ini"
peak() { # FILE SECTION
    cp "$1" "$work/edit.ini"
    /usr/bin/time -f %M "$sedit" -Iwq "$work" edit.ini "$2" key5 "= NEW" s 2>&1 >/dev/null | tail -1
}
rss_small=$(peak "$work/small.ini" "section$((sections / 10 - 10))")
rss_big=$(peak "$work/base.ini" "$section")
printf '\npeak RSS of sedit -Iwq: %s KB on %d bytes, %s KB on %d bytes\n' \
    "$rss_small" "$(stat -c %s "$work/small.ini")" "$rss_big" "$size"
