#!/usr/bin/env bash
# End-to-end test of graphics mode on a sixel terminal: the menu program in
# xterm as a VT340 (sixel graphics, an 8x16 font) under Xvfb shows the pixels
# of the headless PNG of the same key script, in a terminal of 26 rows (the
# whole screen as an image) and of 25 (the last row as text cells, and no
# scrolling), and after a resize to 90x30 while the menu waits, with no key.
# Colours may differ by the rounding of sixel's RGB percent.
#
# Usage: terminal_sixel.sh BUILD_DIR   (the program is BUILD_DIR/menu)
# Exit code 77 (skipped) when xterm, xvfb-run, xdotool, xwd or ImageMagick is
# missing, or the X server has no 8x16 font.
set -u

build=$(cd "${1:?usage: terminal_sixel.sh BUILD_DIR}" && pwd)
E2E_TOOLS="xterm xvfb-run xdotool xwd xwininfo convert compare"
E2E_PACKAGES="xterm xvfb xdotool x11-apps imagemagick"
. "$(dirname "$0")/x11_session.bash"

# The menu both terminal scripts show: text, frames drawn as pixels, a box.
cp "$(dirname "$0")/graphics_menu.dat" "$work/test.dat"

# start ROWS: the program in an xterm of 80 x ROWS cells; sets pid and wid.
start() {
    xterm -ti vt340 -fn 8x16 -b 0 -geometry "80x$1+0+0" -title sixel_e2e \
        -e env MENU_PRESENTER=terminal "$build/menu" -g -f "$work/test.dat" &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --name '^sixel_e2e$' | head -1)
    [ -n "$wid" ] || fail "no xterm appeared"
}

# matches KEYS [X Y]: the terminal's 640x400 pixels from (X, Y) (default 0, 0)
# are the headless picture of KEYS (up to 10 s).
matches() {
    local at="+${2:-0}+${3:-0}"
    rm -f "$work/headless.png"
    MENU_HEADLESS_KEYS="$1" MENU_HEADLESS_PNG="$work/headless.png" \
        "$build/menu" -g -f "$work/test.dat" >/dev/null 2>&1
    [ -f "$work/headless.png" ] || { fail "no headless picture of '$1'"; return 1; }
    convert "$work/headless.png" -crop 640x400+0+0 +repage -type TrueColor "$work/want.png"
    local i differ=""
    for i in $(seq 1 50); do
        if xwd -id "$wid" -nobdrs -silent >"$work/shown.xwd" 2>/dev/null &&
            convert "xwd:$work/shown.xwd" -crop "640x400$at" +repage -type TrueColor \
                "$work/shown.png" 2>/dev/null; then
            differ=$(compare -metric AE -fuzz 1% "$work/want.png" "$work/shown.png" null: 2>&1)
            [ "$differ" = "0" ] && return 0
        fi
        sleep 0.2
    done
    [ -n "${SIXEL_E2E_KEEP:-}" ] && cp "$work/shown.png" "$work/want.png" "$SIXEL_E2E_KEEP"/
    fail "the terminal differs from the headless picture of '$1' in $differ pixels"
    return 1
}

for rows in 26 25; do
    start "$rows"
    [ -n "$wid" ] || break
    width=$(xwininfo -id "$wid" | awk '/Width:/{print $2}')
    if [ "$width" != 640 ]; then
        echo "SKIP: no 8x16 font for xterm (a window $width pixels wide)"
        exit 77
    fi
    matches ""
    # xterm takes no synthetic key events: the key goes to the focused window.
    xdotool windowfocus "$wid" 2>/dev/null
    xdotool key Down
    matches "{Down}" || break
    if [ "$rows" = 26 ]; then
        # A resize while the menu waits: the picture comes back centred in
        # 90x30 cells ((90 - 80) / 2 = 5 columns, (30 - 25) / 2 = 2 rows in),
        # with no key pressed.
        xdotool windowsize --usehints "$wid" 90 30
        matches "{Down}" 40 32 || break
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "terminal_sixel: all passed"
