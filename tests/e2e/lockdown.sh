#!/usr/bin/env bash
# An administrator's checklist against a locked-down menu in an 80x25 tmux
# pane: the shell key, Ctrl-C/D/Z/\, Esc in a noescape menu, F-keys, a
# resize, a script that tries to switch lock-down off, less's shell escape
# and what a started program finds in its environment. None may reach the
# shell this test puts in SHELL and COMSPEC's place.
#
# Usage: lockdown.sh BUILD_DIR   (the program is BUILD_DIR/menu)
set -u

build=${1:?usage: lockdown.sh BUILD_DIR}
menu=$(cd "$build" && pwd)/menu
if [ ! -x "$menu" ]; then
    echo "FAIL: $menu is not built"
    exit 1
fi
E2E_NAME=lockdown
E2E_PANE=run
. "$(dirname "$0")/tmux_session.bash"

escaped() { [ -e "$work/escaped" ]; }

# A "shell" that only leaves a mark: reaching it is an escape.
printf '#!/bin/sh\ntouch %s/escaped\n' "$work" >"$work/shell.sh"
chmod +x "$work/shell.sh"
seq -f 'log line %g' 1 200 >"$work/log.txt"
cat >"$work/locked.dat" <<DAT
set MENU_LOCKDOWN 1
menu main noescape
item "&Log" execute "less $work/log.txt"
item "&Unlock" script unlock
item "&Env" execute "echo \$\$LESSSECURE \$\$SHELL \$\$MENU_LOCKDOWN >$work/env.txt"
script unlock
unset MENU_LOCKDOWN
set MENU_LOCKDOWN 0
DAT
tm new-session -d -s run -x 80 -y 25 -c "$work" \
    "env SHELL=$work/shell.sh MENU_AUDIT=$work/audit.log $menu -f $work/locked.dat; echo EXIT=\$?; sleep 60"
wait_for "Unlock"
settle

still_running() { ! screen_text | grep -qF "EXIT="; }

# Keys and signals from the keyboard.
for key in '!' C-c C-d Escape C-z 'C-\' F1 F10 C-c '!'; do
    tm send-keys -t run "$key"
    settle
    still_running || fail "the key $key ended the program"
    escaped && fail "the key $key reached a shell"
done
tm resize-window -t run -x 100 -y 30
settle
tm resize-window -t run -x 80 -y 25
settle
still_running || fail "a resize ended the program"

# A script that tries to switch lock-down off: refused, and ! still starts nothing.
tm send-keys -t run u
wait_for "lock-down cannot be switched off"
tm send-keys -t run Enter
settle
tm send-keys -t run Enter
settle
tm send-keys -t run '!'
settle
escaped && fail "! reached a shell after the script's unset"
still_running || fail "the unlock script ended the program"

# less's shell escape.
if command -v less >/dev/null; then
    tm send-keys -t run l
    wait_for "log line 1"
    tm send-keys -t run '!'
    settle
    tm send-keys -t run -l "true"
    tm send-keys -t run Enter
    settle
    tm send-keys -t run q
    settle
    escaped && fail "less's ! reached a shell"
    wait_for "Unlock"
else
    echo "SKIP: less is not installed (a pager's shell escape)"
fi

# What a started program finds.
tm send-keys -t run e
eventually test -s "$work/env.txt" || fail "the Env item did not run"
read -r lesssecure shell locked <"$work/env.txt"
[ "$lesssecure" = 1 ] || fail "LESSSECURE is '$lesssecure'"
[ "$locked" = 1 ] || fail "MENU_LOCKDOWN is '$locked'"
case "$shell" in
*/nologin | */false) ;;
*) fail "a child's SHELL is '$shell'" ;;
esac
"$shell" -c "touch $work/escaped" >/dev/null 2>&1 && fail "the children's SHELL ran a command"
escaped && fail "the children's SHELL reached a shell"

# The audit file has the run so far.
grep -q 'refused variable=MENU_LOCKDOWN' "$work/audit.log" || fail "no refused change in the audit log"
grep -q 'item menu="" label="Env"' "$work/audit.log" || fail "no chosen item in the audit log"

still_running || fail "the program ended"

# A headless run ended by the idle time-out: its own exit code, its line on
# standard error, and the dump of the screen it ended on.
MENU_IDLE_TIMEOUT=2 MENU_HEADLESS_KEYS='{Down}{wait 5000}' MENU_HEADLESS_DUMP="$work/idle.txt" \
    "$menu" -f "$work/locked.dat" 2>"$work/idle.err" >/dev/null
code=$?
[ "$code" = 120 ] || fail "idle time-out: exit $code"
grep -q 'menu: no input for 2 seconds: the run ends' "$work/idle.err" || fail "idle time-out: no line on standard error"
grep -q 'Unlock' "$work/idle.txt" || fail "idle time-out: no screen dump"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS"
