#!/usr/bin/env bash
# Benchmark of the standalone sedit tool on a large INI file: an edit of one
# key in a section near the end through the long options (--set) and through
# the DOS-style grammar, side by side with `sed -i` doing the same
# substitution, `crudini --set` (skipped when it is not installed) and `cp`
# followed by a sync of the copy, all in one run; plus the peak memory of both
# fronts on a 5 MB and a 50 MB file. Times are reported as ratios to sed -i
# and to cp + sync measured in the same run.
#
#   bench/sedit_bench.sh [BUILD_DIR [WORK_DIR [RUNS [GENERATOR]]]]
#
# BUILD_DIR holds the sedit executable (default: build/ next to bench/);
# WORK_DIR receives the generated files (default: a new temporary directory,
# removed at the end). Times are medians of RUNS runs (default 7; crudini,
# being slow, gets at most 3), in seconds. GENERATOR is a script that writes
# the INI file as `GENERATOR SECTIONS > FILE`; without it the same file is
# made by the generator below (SECTIONS sections of ten `keyN = ...` keys;
# 200000 give about 50 MB).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
sedit=$(cd "$build" && pwd)/sedit
runs=${3:-7}
generator=${4:-}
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

generate() {
    if [ -n "$generator" ]; then
        python3 "$generator" "$1"
        return
    fi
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

# time_runs COUNT COMMAND...: runs a fresh copy of the base file through
# COMMAND (the copy's path is appended) COUNT times; prints the median in µs.
time_runs() {
    local count=$1 samples=() i start end
    shift
    for ((i = 0; i < count; i++)); do
        rm -f "$work"/edit.*
        cp "$work/base.ini" "$work/edit.ini"
        sync "$work/edit.ini"
        start=$(now)
        "$@" "$work/edit.ini" >/dev/null
        end=$(now)
        samples+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${samples[@]}" | median
}

dos_edit() { # FLAGS FILE
    "$sedit" "$1" "$(dirname "$2")" "$(basename "$2")" "$section" key5 NEW s
}
sedit_set() { "$sedit" --set "$1" "$section" key5 NEW; }
sedit_set_backup() { "$sedit" --backup --set "$1" "$section" key5 NEW; }
sedit_dos() { dos_edit -Iwq "$1"; }
sedit_dos_backup() { dos_edit -Iw "$1"; }
sed_edit() { sed -i "/^\[$section\]\$/,/^\[/ s/^key5 = .*/key5 = NEW/" "$1"; }
crudini_edit() { crudini --set "$1" "$section" key5 NEW; }
cp_sync() { cp "$1" "$1.copy" && sync "$1.copy"; }

sections=200000
section=section$((sections - 10))
echo "generating $sections sections..." >&2
generate $sections >"$work/base.ini"
size=$(stat -c %s "$work/base.ini")

# The editors must agree before they are timed.
for editor in sedit_set sedit_dos sed_edit; do
    cp "$work/base.ini" "$work/$editor.ini"
    "$editor" "$work/$editor.ini"
done
cmp -s "$work/sedit_set.ini" "$work/sed_edit.ini" || { echo "sedit --set and sed disagree" >&2; exit 1; }
cmp -s "$work/sedit_dos.ini" "$work/sed_edit.ini" || { echo "sedit -Iwq and sed disagree" >&2; exit 1; }
rm -f "$work"/sedit_set.ini "$work"/sedit_dos.ini "$work"/sed_edit.ini

t_set=$(time_runs "$runs" sedit_set)
t_set_backup=$(time_runs "$runs" sedit_set_backup)
t_dos=$(time_runs "$runs" sedit_dos)
t_dos_backup=$(time_runs "$runs" sedit_dos_backup)
t_sed=$(time_runs "$runs" sed_edit)
t_cp_sync=$(time_runs "$runs" cp_sync)
t_crudini=""
if command -v crudini >/dev/null; then
    t_crudini=$(time_runs $((runs < 3 ? runs : 3)) crudini_edit)
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
secs() { awk -v a="$1" 'BEGIN { printf "%.3f", a / 1e6 }'; }

printf '\nfile: %d bytes, edit of key5 in [%s], median of %d runs\n\n' "$size" "$section" "$runs"
printf '%-36s %9s %9s %12s\n' "command" "seconds" "vs sed -i" "vs cp+sync"
row() {
    printf '%-36s %9s %9s %12s\n' "$1" "$(secs "$2")" "$(ratio "$2" "$t_sed")" \
        "$(ratio "$2" "$t_cp_sync")"
}
row "sedit --set" "$t_set"
row "sedit --set --backup" "$t_set_backup"
row "sedit -Iwq (DOS-style, no backup)" "$t_dos"
row "sedit -Iw (DOS-style, backup)" "$t_dos_backup"
row "sed -i" "$t_sed"
if [ -n "$t_crudini" ]; then
    row "crudini --set" "$t_crudini"
else
    echo "crudini --set                        (not installed: skipped)"
fi
row "cp + sync of the copy" "$t_cp_sync"

# Peak memory must not grow with the file.
generate $((sections / 10)) >"$work/small.ini"
peak() { # FILE COMMAND...: the peak RSS of COMMAND on a fresh copy of FILE
    local file=$1
    shift
    cp "$file" "$work/edit.ini"
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}
small_section=section$((sections / 10 - 10))
edit="$work/edit.ini"
printf '\npeak RSS (KB)        %12s %12s\n' "$(stat -c %s "$work/small.ini") B" "$size B"
printf '%-20s %12s %12s\n' "sedit --set" \
    "$(peak "$work/small.ini" "$sedit" --set "$edit" "$small_section" key5 NEW)" \
    "$(peak "$work/base.ini" "$sedit" --set "$edit" "$section" key5 NEW)"
printf '%-20s %12s %12s\n' "sedit -Iwq" \
    "$(peak "$work/small.ini" "$sedit" -Iwq "$work" edit.ini "$small_section" key5 NEW s)" \
    "$(peak "$work/base.ini" "$sedit" -Iwq "$work" edit.ini "$section" key5 NEW s)"
printf '%-20s %12s %12s\n' "sed -i" \
    "$(peak "$work/small.ini" sed -i "/^\[$small_section\]\$/,/^\[/ s/^key5 = .*/key5 = NEW/" "$edit")" \
    "$(peak "$work/base.ini" sed -i "/^\[$section\]\$/,/^\[/ s/^key5 = .*/key5 = NEW/" "$edit")"
