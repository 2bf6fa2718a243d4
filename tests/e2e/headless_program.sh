#!/usr/bin/env bash
# End-to-end tests of the menu program's headless runs, as a CI job uses
# them: the key script chooses an item and the exit code is its result, the
# dumps hold the final screen, and a dump that cannot be written (a full
# disk) is an error line and exit code 125 instead of a silent empty file.
#
# Usage: headless_program.sh BUILD_DIR   (the program is BUILD_DIR/menu)
set -u

build=${1:?usage: headless_program.sh BUILD_DIR}
menu=$(cd "$build" && pwd)/menu
[ -x "$menu" ] || { echo "FAIL: $menu is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cat >"$work/test.dat" <<'DAT'
menu main name " Tools " at 2,2 dims 6,20
item "&First" return 1
item "&Second" return 2
item "&Third" return 3
DAT

# run KEYS [VAR=VALUE...]: the program headless on the test file; sets rc and err.
run() {
    local keys=$1
    shift
    (cd "$work" && env MENU_HEADLESS_KEYS="$keys" "$@" "$menu" -f "$work/test.dat" \
        >"$work/out.txt" 2>"$work/err.txt")
    rc=$?
    err=$(cat "$work/err.txt")
}

run '{Down}{wait}' MENU_HEADLESS_DUMP="$work/screen.txt" MENU_HEADLESS_ATTRS="$work/attrs.txt" \
    MENU_HEADLESS_TRACE="$work/trace.txt" MENU_HEADLESS_PNG="$work/screen.png" MENU_HEADLESS_ESC_LIMIT=0
# Esc limit 0: the script runs out with the menu open, so the run is exhausted.
[ "$rc" -eq 124 ] || fail "an exhausted script gave exit $rc, expected 124: $err"
grep -q "Second" "$work/screen.txt" 2>/dev/null || fail "the screen dump lacks the menu"
[ "$(wc -l <"$work/attrs.txt" 2>/dev/null)" -eq 25 ] || fail "the attribute dump is not 25 lines"
grep -q '^--- frame 1' "$work/trace.txt" 2>/dev/null || fail "the trace has no first frame"
[ -s "$work/screen.png" ] || fail "no picture was written"

run '{Down}{Down}{Enter}' MENU_HEADLESS_DUMP="$work/screen.txt"
[ "$rc" -eq 3 ] || fail "Enter on Third gave exit $rc, expected 3: $err"
[ -z "$err" ] || fail "a clean run said: $err"

# A full disk: each dump that is not written whole is named, and the exit code says so.
for var in MENU_HEADLESS_DUMP MENU_HEADLESS_ATTRS MENU_HEADLESS_TRACE MENU_HEADLESS_PNG; do
    run '{Down}{Enter}' "$var=/dev/full"
    [ "$rc" -eq 125 ] || fail "$var on a full disk gave exit $rc, expected 125"
    grep -q '^headless: cannot write the .* /dev/full: No space left on device$' <<<"$err" ||
        fail "$var on a full disk said: $err"
done
# Also when the script ran out: the failed dump wins over exhaustion.
run '' MENU_HEADLESS_DUMP=/dev/full MENU_HEADLESS_ESC_LIMIT=0
[ "$rc" -eq 125 ] || fail "an exhausted run with a failed dump gave exit $rc, expected 125"
# A dump into a folder that does not exist.
run '{Enter}' MENU_HEADLESS_DUMP="$work/no/such/screen.txt"
[ "$rc" -eq 125 ] || fail "a dump into a missing folder gave exit $rc, expected 125"
grep -q "No such file or directory" <<<"$err" || fail "a dump into a missing folder said: $err"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "headless program: all passed"
