#!/usr/bin/env bash
# End-to-end test of the terminal presenter: runs the screen demo in an 80x25
# tmux pane, types keys and a mouse click, and checks the cells on the pane,
# the exit code and that the terminal is given back (also after SIGTERM).
#
# Usage: screen_demo.sh BUILD_DIR   (the demo is BUILD_DIR/screen_demo)
set -u

build=${1:?usage: screen_demo.sh BUILD_DIR}
demo=$build/screen_demo
if [ ! -x "$demo" ]; then
    echo "FAIL: $demo is not built"
    exit 1
fi
E2E_NAME=screen_demo
E2E_PANE=demo
. "$(dirname "$0")/tmux_session.bash"
screen_colours() { tm capture-pane -p -e -t demo; }

# Starts the demo in a fresh session; when it ends, its exit code and the
# terminal's modes are written to the pane.
start_demo() {
    tm kill-session -t demo 2>/dev/null
    rm -f "$work/pid"
    tm new-session -d -s demo -x 80 -y 25 \
        "sh -c 'echo \$\$ > $work/pid; exec $demo'; echo EXIT=\$?; stty -a | tr ' ' '\n' | grep -x -e '-\\?icanon' -e '-\\?onlcr'; sleep 60"
    wait_for "Main menu"
}

# The row of the pane (1-based) whose text contains the string.
row_of() { screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1; }

# Succeeds when the item is drawn in the highlight colours (black on light grey).
highlighted() {
    screen_colours | grep -F -- "$1" | grep -qE '48;5;248m[0-9] '"$1"
}

# ---- Run 1: the frame, keys, a click, Enter ----
start_demo
for s in "╔" "╚" " Main menu " "1 Word processor" "5 DOS prompt" "Enter choose"; do
    screen_text | grep -qF -- "$s" || fail "initial frame lacks '$s'"
done
[ "$(row_of 'Main menu')" = 9 ] || fail "frame not at row 9 (got $(row_of 'Main menu'))"
[ "$(screen_text | wc -l)" -le 25 ] || fail "more than 25 rows"
highlighted "Word processor" || fail "item 1 not highlighted at start"

tm send-keys -t demo Down Down
eventually highlighted "Disk utilities" || fail "Down Down did not highlight item 3"
highlighted "Word processor" && fail "item 1 still highlighted after Down"

# Ctrl-C is a key, not a signal: the demo goes on.
tm send-keys -t demo C-c
sleep 0.3
screen_text | grep -qF "Main menu" || fail "Ctrl-C ended the demo"

# A left click (SGR report, 1-based column 35, row 15) on item 5.
tm send-keys -t demo -l $'\e[<0;35;15M\e[<0;35;15m'
eventually highlighted "DOS prompt" || fail "click on item 5 did not highlight it"

# Up from item 5, then Enter chooses item 4.
tm send-keys -t demo Up
sleep 0.2
tm send-keys -t demo Enter
wait_for "EXIT=" || true
screen_text | grep -qx "EXIT=4" || fail "exit code after Enter on item 4: $(screen_text | grep EXIT=)"
screen_text | grep -qF "screen_demo: Network setup" || fail "standard output not on the terminal after exit"
screen_text | grep -qF "Main menu" && fail "menu still on the pane: alternate screen not left"
screen_text | grep -qx "icanon" || fail "terminal not back in canonical mode"
screen_text | grep -qx "onlcr" || fail "line feeds not mapped to CR LF again"

# ---- Run 2: a lone Esc leaves with 0 ----
start_demo
tm send-keys -t demo Escape
wait_for "EXIT=" || true
screen_text | grep -qx "EXIT=0" || fail "Esc: $(screen_text | grep EXIT=)"

# ---- Run 3: a terminal below 40x12 gets a notice; the screen comes back centred ----
start_demo
tm resize-window -t demo -x 39 -y 20
wait_for "Terminal too small"
screen_text | grep -qF "Main menu" && fail "menu drawn garbled into a 39x20 terminal"
tm resize-window -t demo -x 100 -y 31
wait_for "Main menu"
[ "$(row_of 'Main menu')" = 12 ] || fail "screen not centred vertically (row $(row_of 'Main menu'))"
col=$(screen_text | grep -F "Main menu" | sed 's/╔.*//' | wc -m)
[ "$col" = 37 ] || fail "frame not centred horizontally (column $col)"

# ---- Run 4: SIGTERM from outside gives the terminal back ----
tm resize-window -t demo -x 80 -y 25
kill -TERM "$(cat "$work/pid")"
wait_for "EXIT=" || true
screen_text | grep -qx "EXIT=143" || fail "SIGTERM: $(screen_text | grep EXIT=)"
screen_text | grep -qx "icanon" || fail "terminal not restored after SIGTERM"
screen_text | grep -qx "onlcr" || fail "output modes not restored after SIGTERM"
screen_text | grep -qF "Main menu" && fail "alternate screen not left after SIGTERM"

# ---- Run 5: a crash (SIGSEGV) gives the terminal back and still ends the process ----
start_demo
kill -SEGV "$(cat "$work/pid")"
wait_for "EXIT=" || true
# A sanitizer build reports the signal through its own handler and exits 1.
if grep -qa __asan_init "$demo"; then crash_exit="EXIT=1"; else crash_exit="EXIT=139"; fi
screen_text | grep -qx "$crash_exit" || fail "SIGSEGV: $(screen_text | grep EXIT=)"
screen_text | grep -qx "icanon" || fail "terminal not restored after SIGSEGV"

# ---- Run 6: stopped from outside and continued: the demo goes on ----
# (Under tmux the process group is orphaned, so SIGTSTP may be discarded by
# the kernel; SIGSTOP always stops.)
start_demo
for stop in TSTP STOP; do
    kill -$stop "$(cat "$work/pid")"
    sleep 0.2
    kill -CONT "$(cat "$work/pid")"
    wait_for "Main menu"
done
tm send-keys -t demo Down
eventually highlighted "Spreadsheet" || fail "keys not working after stop and continue"
tm send-keys -t demo Escape
wait_for "EXIT=" || true
screen_text | grep -qx "EXIT=0" || fail "after stop and continue: $(screen_text | grep EXIT=)"
screen_text | grep -qx "icanon" || fail "terminal not restored after stop and continue"

# ---- Run 7: the terminal goes away while SIGHUP is ignored: the demo ends, no spinning ----
tm kill-session -t demo
rm -f "$work/pid"
tm new-session -d -s demo -x 80 -y 25 "sh -c 'trap \"\" HUP; echo \$\$ > $work/pid; exec $demo'; sleep 60"
wait_for "Main menu"
p=$(cat "$work/pid")
tm kill-session -t demo
# A program that spins never ends; one that ends may take a while under the
# sanitizers' exit checks on a busy machine: allow it ten seconds.
for i in $(seq 1 200); do
    [ -d "/proc/$p" ] || break
    sleep 0.05
done
if [ -d "/proc/$p" ]; then
    fail "demo still running after its terminal went away"
    kill -KILL "$p" 2>/dev/null
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS"
