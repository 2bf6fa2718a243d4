#!/usr/bin/env bash
# End-to-end tests of the menu program in an 80x25 tmux pane: layouts,
# message boxes, hotkeys, Esc, Ctrl-C, an execute item whose output stays on
# the screen, a full-screen child, mouse reporting only with -m, return
# errorlevel as the exit code, and the terminal given back.
#
# Usage: menu_program.sh BUILD_DIR   (the program is BUILD_DIR/menu)
set -u

build=${1:?usage: menu_program.sh BUILD_DIR}
menu=$(cd "$build" && pwd)/menu
if [ ! -x "$menu" ]; then
    echo "FAIL: $menu is not built"
    exit 1
fi
E2E_NAME=menu
E2E_PANE=run
. "$(dirname "$0")/tmux_session.bash"

# Waits until the pane no longer shows the text, up to 20 s.
wait_gone() {
    local i
    for i in $(seq 1 400); do
        screen_text | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    return 1
}

# start DEFINITION_TEXT [OPTIONS...]: the program on a file of the test, in a
# fresh pane; when it ends, the pane shows EXIT=<code>.
start() {
    printf '%s\n' "$1" >"$work/test.dat"
    shift
    tm kill-session -t run 2>/dev/null
    tm new-session -d -s run -x 80 -y 25 -c "$work" \
        "$menu -f $work/test.dat $*; echo EXIT=\$?; sleep 60"
}

same_as() { screen_text | cmp -s - "$1"; }
mouse_flag() { tm display-message -p -t run '#{mouse_any_flag}'; }
mouse_flag_is() { [ "$(mouse_flag)" = "$1" ]; }

exit_code() {
    wait_for "EXIT=" >/dev/null || true
    screen_text | grep -o 'EXIT=[-0-9]*' | head -1 | cut -d= -f2
}

# Column (0-based) where text starts on the pane row (1-based).
col_of() {
    screen_text | sed -n "${1}p" | python3 -c 'import sys; print(sys.stdin.read().find(sys.argv[1]))' "$2"
}

# ---- layout: a centred menu with a title and shadowed double frame ----
start 'menu main name Title at -1,-1 border shadow
item Alpha return 1
item Beta return 2'
wait_for "Alpha"
# Width 9, height 4: rows 10-13, columns 35-43; the title centred on row 10.
# (The start-up status box stays behind the menus until the program ends.)
[ "$(col_of 11 'Title')" = 37 ] || fail "title not at column 37: $(screen_text | sed -n 11p)"
[ "$(col_of 14 '╚')" = 35 ] || fail "frame not at column 35: $(screen_text | sed -n 14p)"
[ "$(col_of 12 'Alpha')" = 37 ] || fail "Alpha not at column 37"
screen_text | sed -n 13p | grep -qF "Beta" || fail "Beta not on row 12"
screen_text | sed -n 14p | grep -qF "╚" || fail "bottom line not on row 13"
tm send-keys -t run Down Enter
[ "$(exit_code)" = 2 ] || fail "Down Enter: exit $(exit_code)"
screen_text | grep -qF "Alpha" && fail "menu left on the screen after exit"

# ---- Esc gives 0, Ctrl-C gives -1 (255) ----
start 'menu main
item A return 1
item B return 2'
wait_for "A"
tm send-keys -t run Escape
[ "$(exit_code)" = 0 ] || fail "Esc: exit $(exit_code)"
start 'menu main
item A return 1
item B return 2'
wait_for "A"
tm send-keys -t run C-c
[ "$(exit_code)" = 255 ] || fail "Ctrl-C: exit $(exit_code)"

# ---- hotkey opens a help menu; its result passes on minus one ----
start 'menu main hotkey F1 help
item Main return 1
item Other return 2
menu help at 2,50 name Help
item "Help text" return 4
item Close return 0'
wait_for "Main"
tm send-keys -t run F1
wait_for "Help text"
tm send-keys -t run Enter
[ "$(exit_code)" = 3 ] || fail "F1 Enter: exit $(exit_code)"

# ---- message box: a missing hotkey target, dismissed by a key ----
start 'menu main hotkey F2 nowhere
item A return 1
item B return 2'
wait_for "A"
tm send-keys -t run F2
wait_for "error: can not find menu: nowhere"
box_row=$(screen_text | grep -nF "error: can not find menu" | cut -d: -f1)
[ "$box_row" = 12 ] || fail "message box text not on row 11 (pane row $box_row)"
tm send-keys -t run x
wait_gone "can not find menu" || fail "message box not removed"
[ "$(exit_code)" = 254 ] || fail "hotkey to a missing menu: exit $(exit_code)"

# ---- execute: output stays on the screen (standard error does not), return
# errorlevel ends the menu ----
start 'menu main at 2,40
item Show execute "echo first; echo HELLO-FROM-CHILD; echo SECRET-ERROR >&2" return errorlevel
item Fail execute "echo bye; exit 7" return errorlevel'
wait_for "Show"
tm send-keys -t run Enter
wait_for "HELLO-FROM-CHILD" || fail "command output not on the screen"
sleep 0.3
screen_text | grep -qF "SECRET-ERROR" && fail "standard error of an item's command not silenced"
screen_text | grep -qF "Show" || fail "menu not drawn again after the command"
tm send-keys -t run Down Enter
[ "$(exit_code)" = 7 ] || fail "return errorlevel: exit $(exit_code)"

# ---- bad input: off-screen geometry and overlong words do not crash ----
long=$(printf 'L%.0s' $(seq 1 500))
start "menu main at 20,70 dims 10,30 border shadow name $(printf 'T%.0s' $(seq 1 120))
item $long return 1
item B at 30,90 return 2"
sleep 0.6
[ "$(screen_text | wc -l)" -le 25 ] || fail "more than 25 rows"
tm send-keys -t run Escape
[ "$(exit_code)" = 0 ] || fail "off-screen menu: exit $(exit_code)"

# ---- a full-screen child (less) gives the screen back as it was, twice ----
if command -v less >/dev/null; then
    seq -f 'log line %g' 1 2000 >"$work/log.txt"
    start "menu main at 5,20
item Log execute \"less $work/log.txt\"
item Quit return 3"
    wait_for "Quit"
    settle
    screen_text >"$work/menu.txt"
    for round in 1 2; do
        tm send-keys -t run Enter
        wait_for "log line 1" || break
        screen_text | grep -qF "Quit" && fail "round $round: the menu shows through less"
        tm send-keys -t run G
        wait_for "log line 2000"
        tm send-keys -t run q
        wait_gone "log line" || fail "round $round: less left its lines"
        eventually same_as "$work/menu.txt" || fail "round $round: screen not as before less"
    done
    tm send-keys -t run Down Enter
    [ "$(exit_code)" = 3 ] || fail "after less: exit $(exit_code)"
else
    echo "SKIP: less is not installed (full-screen child)"
fi

# ---- the mouse is reported only with -m ----
for opt in "" -m; do
    start 'menu main
item A return 1
item B return 2' $opt
    wait_for "B"
    settle
    want=$([ -n "$opt" ] && echo 1 || echo 0)
    eventually mouse_flag_is "$want" || fail "mouse reporting with '$opt': $(mouse_flag)"
    tm send-keys -t run Escape
    exit_code >/dev/null
    eventually mouse_flag_is 0 || fail "mouse left on after '$opt'"
done

# ---- options: -h and an unknown option go to the real streams ----
"$menu" -h >"$work/out" 2>"$work/err"
[ $? = 255 ] || fail "-h exit code"
grep -qF "Syntax" "$work/out" || fail "-h usage missing"
"$menu" -x >"$work/out" 2>"$work/err"
[ $? = 2 ] || fail "-x exit code"
grep -qF "x in -x: unknown option." "$work/err" || fail "-x message: $(cat "$work/err")"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS"
