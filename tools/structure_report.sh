#!/usr/bin/env bash
# Structure report of the source tree:
#   1. the folder include graph of src/ (how many includes go from each folder
#      to each other one) and every pair of folders that include each other;
#   2. the mutable file-scope state of the built libraries (nm: data, bss and
#      unique globals), split into the run's records and their slots, keyword
#      tables (ALL_CAPS names), values built once, presenter state and
#      signal-handler flags of the frontend, and state outside the records;
#   3. the test seams: reset registrations and global setters for tests;
#   4. the 15 longest functions (lines from the signature to the closing brace,
#      over clang-format'ed sources: bodies end with a '}' in column 0).
#
# Usage: tools/structure_report.sh [--check] [build-dir]   (default: build)
# Run from anywhere inside the source tree; section 2 needs a build. With
# --check only section 2 runs, and the exit status is 1 when any state lies
# outside the records.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
cd "$root"

if [ $check = 0 ]; then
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

fi

echo "== Mutable file-scope state (nm: data, bss and unique globals of the libraries in $build)"
outside=0
if ls "$build"/libmenu_*.a >/dev/null 2>&1; then
    tmp=$(mktemp)
    for lib in "$build"/libmenu_*.a; do
        nm -C --defined-only "$lib" 2>/dev/null |
            awk -v lib="$(basename "$lib" .a)" '
                /^[^ ]+\.o:$/ { obj = $1; sub(/\.o:$/, "", obj); next }
                $2 ~ /^[bBdDu]$/ { $1 = ""; $2 = ""; name = substr($0, 3)
                    # Compiler and standard-library objects (customization
                    # points an unoptimised build emits) are not ours.
                    if (name ~ /guard variable|vtable|typeinfo|^__|^std::/) next
                    print lib "\t" obj "\t" name }'
    done | awk -F'\t' '!seen[$3]++' > "$tmp"
    # Records and their slots: the one installed record of each layer, the
    # process's own records, the current run.
    awk -F'\t' '
        { short = $3; sub(/\[.*$/, "", short); sub(/.*::/, "", short)
          plain = $3; gsub(/\(anonymous namespace\)/, "", plain) }
        $3 ~ /RecordSlot<|installed_machine|process_machine|current_run\(\)::own|^shell::.*::current$/ {
            slots++; slist = slist "  " $2 ": " $3 "\n"; next }
        short ~ /^[A-Z][A-Z0-9_]*$/ { tables++; next }
        plain ~ /\)::/ { cached++; clist = clist "  " $2 ": " $3 "\n"; next }
        $1 == "libmenu_frontend" && $2 ~ /signals/ { signals++; glist = glist "  " $2 ": " $3 "\n"; next }
        $1 == "libmenu_frontend" { presenters++; plist = plist "  " $2 ": " $3 "\n"; next }
        $1 == "libmenu_sedit" { editor++; elist = elist "  " $2 ": " $3 "\n"; next }
        { outside++; olist = olist "  " $2 ": " $3 "\n" }
        END { printf "record slots (one per layer, the process'"'"'s own records, the current run): %d\n%s", slots, slist
              printf "keyword and handler tables (ALL_CAPS): %d\n", tables
              printf "function-local statics (built once): %d\n%s", cached, clist
              printf "signal-handler flags (frontend): %d\n%s", signals, glist
              printf "presenter state (frontend, not part of a run): %d\n%s", presenters, plist
              printf "editor state (sedit, still its own; reset by the run state): %d\n%s", editor, elist
              printf "outside the records: %d\n%s", outside, olist
              exit outside > 0 }' "$tmp" || outside=1
    rm -f "$tmp"
else
    echo "no libraries in $build (build first)"
    outside=1
fi
echo
if [ $check = 1 ]; then exit $outside; fi

echo "== Test seams"
printf "reset registrations: %d\n" "$(grep -rn 'register_reset(' src --include='*.cpp' | wc -l)"
echo "global setters for tests (definitions):"
grep -rnE '^(void|int|bool) (set_run_guard|set_sedit_entry|set_output_hook|set_file_ops|set_set_line_runner|set_system_definition_file|inject_fault|heap_inject_failure|set_close_handler|set_exhaustion_handler)\(' \
    src --include='*.cpp' | sed 's/(.*//; s/^/  /' || true
printf "function pointers carried through void*: %d\n" \
    "$(grep -rnE 'reinterpret_cast<[A-Za-z_:]+(Runner|Handler|Hook|Function|Presenter)>\((context|ctx)' src --include='*.cpp' | wc -l)"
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
