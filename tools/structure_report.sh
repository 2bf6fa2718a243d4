#!/usr/bin/env bash
# Structure report of the source tree:
#   1. the folder include graph of src/ (how many includes go from each folder
#      to each other one) and every pair of folders that include each other;
#   2. the mutable file globals of the built libraries (nm), split into state
#      and tables (ALL_CAPS names), and the state in files that do not
#      register a reset with the run state;
#   3. the 15 longest functions (lines from the signature to the closing brace,
#      over clang-format'ed sources: bodies end with a '}' in column 0).
#
# Usage: tools/structure_report.sh [build-dir]   (default: build)
# Run from anywhere inside the source tree; section 2 needs a build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
cd "$root"

echo "== Folder include graph (from -> to: includes)"
grep -rHo '^#include "[a-z_]*/' src --include='*.cpp' --include='*.h' |
    awk -F: '{ split($1, p, "/"); from = p[2]; to = $2; sub(/^#include "/, "", to); sub(/\/$/, "", to)
               if (from != to) n[from " -> " to]++ }
         END { for (k in n) print k ": " n[k] }' | sort > /tmp/structure_pairs.$$
cat /tmp/structure_pairs.$$
echo
echo "== Pairs that include each other"
awk -F'[ :]+' '{ e[$1 " " $3] = 1 }
     END { c = 0; for (k in e) { split(k, x, " "); if ((x[2] " " x[1]) in e && x[1] < x[2]) { print x[1] " <-> " x[2]; c++ } }
           if (c == 0) print "none" }' /tmp/structure_pairs.$$
rm -f /tmp/structure_pairs.$$
echo

echo "== Mutable file globals (nm: data and bss of the libraries in $build)"
if ls "$build"/libmenu_*.a >/dev/null 2>&1; then
    # In the run state: files that register a reset, files that define a
    # function registered elsewhere, and the run state's own files.
    registered=$(grep -rl 'register_reset(' src --include='*.cpp' | xargs -r -n1 basename || true)
    for fn in $(grep -rh -A1 'register_reset(' src --include='*.cpp' |
                grep -oE '[a-z_]+::[a-z_]+\);' | sed -E 's/.*::([a-z_]+)\);/\1/' || true); do
        registered="$registered $(grep -rl "^void $fn()" src --include='*.cpp' | xargs -r -n1 basename)"
    done
    registered="$registered run_state.cpp hooks.cpp"
    registered=$(echo $registered | tr ' ' '\n' | sort -u | tr '\n' ' ')
    for lib in "$build"/libmenu_*.a; do
        nm -C --defined-only "$lib" 2>/dev/null |
            awk -v lib="$(basename "$lib" .a)" '
                /^[^ ]+\.o:$/ { obj = $1; sub(/\.o:$/, "", obj); next }
                $2 ~ /^[bBdD]$/ { $1 = ""; $2 = ""; name = substr($0, 3)
                    if (name ~ /guard variable|vtable|typeinfo|^__/) next
                    print lib "\t" obj "\t" name }'
    done | sort -u > /tmp/structure_globals.$$
    awk -F'\t' -v reg=" $registered " '
        { short = $3; sub(/.*::/, "", short); sub(/\[.*$/, "", short)
          if (short ~ /^[A-Z][A-Z0-9_]*$/) { tables++; next }
          plain = $3; gsub(/\(anonymous namespace\)/, "", plain)
          if (plain ~ /\)::/) { cached++; next }
          if ($1 == "libmenu_frontend") { presenters++; plist = plist "  " $2 ": " $3 "\n"; next }
          state++
          if (index(reg, " " $2 " ") == 0) { outside++; list = list "  " $2 ": " $3 "\n" } }
        END { printf "keyword and handler tables (ALL_CAPS): %d\n", tables
              printf "function-local statics (built once): %d\n", cached
              printf "presenter state (frontend, not part of a run): %d\n%s", presenters, plist
              printf "run state: %d, of which outside the run state (no registered reset): %d\n", state, outside
              printf "%s", list }' /tmp/structure_globals.$$
    rm -f /tmp/structure_globals.$$
else
    echo "no libraries in $build (build first)"
fi
echo

echo "== 15 longest functions (lines)"
find src -name '*.cpp' | sort | xargs awk '
    FNR == 1 { sig = ""; in_body = 0; pending = 0 }
    in_body { if ($0 ~ /^}/) { printf "%5d %s:%d %s\n", FNR - start + 1, FILENAME, start, sig; in_body = 0 }; next }
    pending { if ($0 ~ /\{$/) { in_body = 1; pending = 0 } else if ($0 ~ /;$/ || $0 ~ /^[^ ]/) pending = 0; next }
    /^[A-Za-z_][^;]*\(/ && $0 !~ /^(namespace|struct|class|enum|union|using|typedef|static_assert|return)\>/ {
        sig = $0; sub(/\(.*/, "", sig); n = split(sig, w, /[ *&]+/); sig = w[n]; start = FNR
        if ($0 ~ /\{$/) in_body = 1; else if ($0 !~ /;$/) pending = 1 }' |
    sort -k1,1nr | head -15
