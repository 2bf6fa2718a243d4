#!/usr/bin/env bash
# End-to-end test of the window presenter under Xvfb: the menu program in a
# window, driven with xdotool, shows exactly the pixels of the headless PNG
# of the same key script; a mouse click through the window's scale chooses
# an item. (Closing is tested in-process: without a window manager nothing
# sends the close request.)
#
# Usage: window.sh BUILD_DIR   (the programs are BUILD_DIR/menu and BUILD_DIR/window_compare)
# Exit code 77 (skipped) when xvfb-run, xdotool or xwd is missing.
set -u

build=$(cd "${1:?usage: window.sh BUILD_DIR}" && pwd)
E2E_TOOLS="xvfb-run xdotool xwd"
E2E_PACKAGES="xvfb xdotool x11-apps"
. "$(dirname "$0")/x11_session.bash"

cat >"$work/test.dat" <<'DAT'
menu main name " Window " at -1,-1 dims 8,30 border double shadow background blue textcolor btwhite
item "&First" return 1
item "&Second" return 2
item "&Third" return 3
DAT

# start [OPTIONS...]: the program in a window; sets pid and wid.
start() {
    (cd "$work" && exec env MENU_PRESENTER=window "$build/menu" -f "$work/test.dat" "$@" \
        >"$work/out.txt" 2>&1) &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --name '^menu$' | head -1)
    [ -n "$wid" ] || fail "no window appeared: $(cat "$work/out.txt")"
}

# finish: waits for the program (up to 30 s) and gives its exit code.
finish() {
    local rc i
    for i in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the program did not end"
        kill "$pid"
    fi
    wait "$pid"
    rc=$?
    pid=""
    return $rc
}

# matches KEYS: the window shows what the headless run of KEYS ends with (up to 10 s).
matches() {
    rm -f "$work/headless.png"
    MENU_HEADLESS_KEYS="$1" MENU_HEADLESS_PNG="$work/headless.png" \
        "$build/menu" -f "$work/test.dat" "${@:2}" >/dev/null 2>&1
    [ -f "$work/headless.png" ] || { fail "no headless picture of '$1'"; return 1; }
    local i out=""
    for i in $(seq 1 50); do
        xwd -id "$wid" -silent >"$work/window.xwd" 2>/dev/null &&
            out=$("$build/window_compare" "$work/window.xwd" "$work/headless.png") && return 0
        sleep 0.2
    done
    "$build/window_compare" "$work/window.xwd" "$work/headless.png" "$work/window.png" >/dev/null
    [ -n "${WINDOW_E2E_KEEP:-}" ] && cp "$work/window.png" "$work/headless.png" "$WINDOW_E2E_KEEP"/
    fail "window differs from the headless picture of '$1': $out"
    return 1
}

# The first frame, then two cursor keys.
start
matches ""
xdotool key --window "$wid" Down Down
matches "{Down}{Down}"
# Enter chooses Third: exit code 3.
xdotool key --window "$wid" Return 2>/dev/null # the window may be gone before the key is up
finish
rc=$?
[ "$rc" -eq 3 ] || fail "Enter on Third gave exit code $rc, expected 3"

# A larger window: the picture twice its size, centred.
start -m
xdotool windowmove "$wid" 0 0 # the dump holds only what is on the screen
xdotool windowsize "$wid" 1000 760
matches ""
# A click on Second (row 10, column 28 of the screen) through the scale: exit code 2.
read -r _ww _wh < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/{split($2,a,"x"); print a[1], a[2]}')
scale=$(( _ww / 640 < _wh / 400 ? _ww / 640 : _wh / 400 ))
x=$(( (_ww - 640 * scale) / 2 + (28 * 8 + 4) * scale ))
y=$(( (_wh - 400 * scale) / 2 + (10 * 16 + 8) * scale ))
xdotool mousemove --window "$wid" "$x" "$y" click 1
finish
rc=$?
[ "$rc" -eq 2 ] || fail "a click on Second gave exit code $rc, expected 2"

# Graphics mode: with -g and a display the window is the default presenter.
startg() {
    (cd "$work" && exec "$build/menu" -g -f "$work/test.dat" >"$work/out.txt" 2>&1) &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --name '^menu$' | head -1)
    [ -n "$wid" ] || fail "no window appeared with -g: $(cat "$work/out.txt")"
}
startg
# The pointer where the key scripts put it too (row 24, column 75: pixel 600,384).
sleep 0.3
xdotool mousemove --window "$wid" 600 384
matches "{Move 24,75}" -g
xdotool key --window "$wid" Down
matches "{Move 24,75}{Down}" -g
# A click on Third (row 11, column 28: pixels from x = 224, y = 176) at scale 1.
xdotool mousemove --window "$wid" 228 184 click 1
finish
rc=$?
[ "$rc" -eq 3 ] || fail "a click on Third in graphics mode gave exit code $rc, expected 3"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "window: all passed"
