#!/usr/bin/env bash
# End-to-end tests of the menu program in terminals smaller than 80x25 and on
# the Linux console's terminal type, in tmux: the demo walked through with
# the same keys at 80x25 and 80x24, a long menu and a message box in 80x24,
# every item reached and chosen at 60x20 and 40x12, resizes (down to 1x1)
# that lose no key, a child that still gets 80x25, TERM=linux, and menu -c.
#
# Usage: small_terminals.sh BUILD_DIR   (the program is BUILD_DIR/menu)
set -u

build=${1:?usage: small_terminals.sh BUILD_DIR}
menu=$(cd "$build" && pwd)/menu
if [ ! -x "$menu" ] || [ ! -f "$build/menu.dat" ]; then
    echo "FAIL: $menu or its menu.dat is not built"
    exit 1
fi
E2E_NAME=small
E2E_PANE=run
. "$(dirname "$0")/tmux_session.bash"

# run COLUMNS ROWS COMMAND...: the command in a fresh pane of that size; when
# it ends, the pane shows EXIT=<code>.
run() {
    local columns=$1 rows=$2
    shift 2
    tm kill-session -t run 2>/dev/null
    tm new-session -d -s run -x "$columns" -y "$rows" -c "$work" "$*; echo EXIT=\$?; sleep 60"
}
# start COLUMNS ROWS DEFINITION_TEXT: the program on a file of the test.
start() {
    printf '%s\n' "$3" >"$work/test.dat"
    run "$1" "$2" "$menu" -f "$work/test.dat"
}
exit_code() {
    wait_for "EXIT=" >/dev/null || true
    screen_text | grep -o 'EXIT=[-0-9]*' | head -1 | cut -d= -f2
}
keys() { tm send-keys -t run "$@"; }
shows() { screen_text | grep -qF -- "$1"; }
# The pane's cursor (column,row), which rests on the current item.
cursor() { tm display-message -p -t run '#{cursor_x},#{cursor_y}'; }

# ---- the demo, end to end, with the same keys at 80x25 and 80x24 ----
walk_demo() {
    local size=$1
    run 80 "${size#80x}" "cd $(cd "$build" && pwd) && $menu"
    wait_for "Main menu" || return
    shows "Terminal too small" && fail "$size: notice instead of the demo"
    # The first screen fits: the frame's top and bottom and no edge marker.
    shows "╚" || fail "$size: the main menu's bottom line is not seen"
    screen_text | grep -qE '[↑↓←→]' && fail "$size: the first screen needs the view to move"
    # Commands: a command's output, F1's page, Back.
    keys Enter
    wait_for "Commands"
    keys Enter
    wait_for "rw-r--r--" || fail "$size: ls printed nothing"
    settle
    keys Down Enter
    sleep 0.3
    settle # keys typed while date runs would go to it
    keys F1
    wait_for "About commands"
    keys x
    keys PageDown Enter
    wait_for "Welcome to the menu shell"
    # Look and feel, any key back.
    keys Down Enter
    wait_for "Colours and borders"
    keys x
    # Scripts: count a run, change the greeting, Back.
    keys Down Enter
    wait_for "runs so far: 0"
    keys Enter
    wait_for "runs so far: 1"
    keys Down Enter
    keys PageDown Enter
    wait_for "Hello again, the script changed me"
    # The help page over the main menu.
    keys F1
    wait_for "Any key closes this help."
    keys x
    # The clock ticks while nobody types.
    local before
    before=$(screen_text | grep -F "Time:")
    sleep 1.2
    [ "$(screen_text | grep -F "Time:")" != "$before" ] || fail "$size: the clock does not tick"
    # Quit.
    keys Home Down Down Down Down Enter
    [ "$(exit_code)" = 5 ] || fail "$size: Quit gave exit $(exit_code)"
}
walk_demo 80x25
walk_demo 80x24

# ---- 80x24: a 40-item menu scrolls to its last item ----
items=""
for i in $(seq 1 40); do items+="item \"Entry $i\" return $i"$'\n'; done
start 80 24 "menu main at 0,20
$items"
wait_for "Entry 1"
keys End
wait_for "Entry 40"
keys Enter
[ "$(exit_code)" = 40 ] || fail "40-item menu: End Enter gave $(exit_code)"

# ---- 80x24: an item on row 24, then a message box, then keys go on ----
start 80 24 'menu main at 0,10 dims 25,40 border single
item "Top" at 1,2 return 1
item "Broken" at 24,2 menu nowhere
item "Last" at 24,20 return 3'
wait_for "Top"
keys PageDown
eventually shows "Last" || fail "row 24 never came into view"
[ "$(cursor)" = "30,23" ] || fail "cursor not on the item of row 24: $(cursor)"
keys Left Enter
wait_for "error: can not find menu: nowhere"
# The cursor rests on the box's text.
box_line=$(screen_text | grep -nF 'error: can not find' | head -1)
box_row=$((${box_line%%:*} - 1))
box_text=${box_line#*:}
box_column=$(($(printf '%s' "${box_text%%error:*}" | wc -m)))
[ "$(cursor)" = "$box_column,$box_row" ] || fail "cursor $(cursor), box text at $box_column,$box_row"
# A resize to 1x1 and back while the box waits: the box is drawn again.
tm resize-window -t run -x 1 -y 1
sleep 0.2
tm resize-window -t run -x 80 -y 24
wait_for "error: can not find menu: nowhere" || fail "the message box is gone after a resize"
keys x
eventually shows "Broken" || fail "the item is not seen after the message box"
keys Right Enter
[ "$(exit_code)" = 3 ] || fail "after the message box: exit $(exit_code)"

# ---- 60x20 and 40x12: every item is reached and chosen ----
grid='menu main at 0,0 dims 25,80 border single
item "North west" at 1,2 return 1
item "North east" at 1,66 return 2
item "Middle" at 12,35 return 3
item "South west" at 23,2 return 4
item "South east" at 23,66 return 5
item "Bottom" at 24,36 return 6'
names=("North west" "North east" "Middle" "South west" "South east" "Bottom")
for size in 60x20 40x12; do
    for n in 1 2 3 4 5 6; do
        start "${size%x*}" "${size#*x}" "$grid"
        wait_for "North west" || continue
        for _ in $(seq 2 "$n"); do keys Tab; done
        eventually shows "${names[$((n - 1))]}" || fail "$size: item $n not in view"
        keys Enter
        [ "$(exit_code)" = "$n" ] || fail "$size: item $n chosen gave $(exit_code)"
    done
done

# ---- resizes lose no key and leave no stale picture ----
start 80 25 'menu main at 2,10
item "One" return 1
item "Two" return 2
item "Three" return 3
item "Size" execute "sleep 0.6; stty size; sleep 1.5"'
wait_for "Three"
tm resize-window -t run -x 1 -y 1
sleep 0.2
keys Down
sleep 0.2
tm resize-window -t run -x 80 -y 24
wait_for "Three"
tm resize-window -t run -x 45 -y 13
sleep 0.2
tm resize-window -t run -x 80 -y 25
wait_for "Three"
# The Down typed into the 1x1 terminal moved to Two; a child still gets 80x25
# though the terminal changes while it runs.
keys Down Down Enter
sleep 0.2
tm resize-window -t run -x 70 -y 20
wait_for "25 80" || fail "the child did not get 80x25"
tm resize-window -t run -x 80 -y 25
sleep 2 # the child ends; keys typed before would go to it
keys Up Up Enter
[ "$(exit_code)" = 2 ] || fail "a key typed into 1x1 was lost: exit $(exit_code)"

# ---- 40x12: an input field on row 20, resized to 1x1 and back while it waits ----
start 40 12 'menu main name " Greeting "
item "&Enter your name" script askname
item "&Quit" return 1

script askname
set label "Your name:"
display label at 20,2
interrupt 10h ax 0200h bx 0 dx 140Dh
interrupt 10h ax 0920h bx 0007h cx 20
getstring name length 20
set hello "Hello, ${name}!"
display hello at 6,2'
wait_for "Enter your name"
keys Enter
wait_for "Your name:" || fail "40x12: the field's row did not come into view"
keys -l "Ad"
tm resize-window -t run -x 1 -y 1
sleep 0.2
keys -l "a"
tm resize-window -t run -x 40 -y 12
wait_for "Ada" || fail "40x12: a key typed into 1x1 while the field waits was lost"
keys Enter
# Back in the menu the view follows the current item again.
wait_for "Hello, Ada!"
keys Down Enter
[ "$(exit_code)" = 1 ] || fail "40x12 field: exit $(exit_code)"

# ---- TERM=linux: frames, no blinking, a quick Esc ----
run 80 25 "cd $(cd "$build" && pwd) && TERM=linux $menu"
wait_for "Main menu"
shows "╔" || fail "TERM=linux: no double frame"
shows "┌" || fail "TERM=linux: no single frame"
blinking() {
    tm capture-pane -p -e -t run | python3 -c '
import re, sys
for params in re.findall(r"\x1b\[([0-9;]*)m", sys.stdin.read()):
    p = params.split(";")
    i = 0
    while i < len(p):
        if p[i] in ("38", "48"):
            i += 3 if i + 1 < len(p) and p[i + 1] == "5" else 5
            continue
        if p[i] == "5":
            sys.exit(0)
        i += 1
sys.exit(1)'
}
blinking && fail "TERM=linux: blinking"
keys Down Enter
wait_for "Colours and borders"
keys x
sleep 0.3
t0=$(date +%s%N)
keys Escape
wait_for "EXIT=0" || fail "TERM=linux: Esc did not end the demo"
elapsed=$((($(date +%s%N) - t0) / 1000000))
[ "$elapsed" -lt 2000 ] || fail "TERM=linux: Esc took ${elapsed} ms"

# ---- login shells: menu -c, and argv[0] with a '-' ----
out=$(cd "$work" && "$menu" -c 'id -u; exit 4' 2>&1)
code=$?
[ "$code" = 4 ] && [ "$out" = "$(id -u)" ] || fail "menu -c: exit $code, output '$out'"
out=$(cd "$work" && MENU_LOCKDOWN=1 "$menu" -c id 2>&1)
code=$?
[ "$code" = 1 ] && [ "$out" = "menu: commands are not accepted here" ] ||
    fail "menu -c under lock-down: exit $code, output '$out'"
run 80 24 "cd $(cd "$build" && pwd) && bash -c 'exec -a -menu $menu'"
wait_for "Main menu" || fail "a login shell's argv[0] does not read the demo beside the program"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS"
