#!/usr/bin/env bash
# An administrator's checklist against a locked-down menu in an 80x25 tmux
# pane: the shell key, Ctrl-C/D/Z/\, Esc in a noescape menu, F-keys and
# Alt-keys, mouse clicks outside the menu, a paste, signals to a child,
# resizes down to one cell, replies that try to switch lock-down off, the
# shell escapes of less, vi and man's pager, a program that execs $SHELL, a
# nested menu, what a started program finds in its environment, the audit
# file's lines, the idle time-out (not while a child runs) and a command
# through the login shell (menu -c). None may reach the shell this test puts
# in SHELL and COMSPEC's place.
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
printf '#!/bin/sh\nexec "$SHELL"\n' >"$work/execshell.sh"
chmod +x "$work/execshell.sh"
printf '.TH PROBE 1\n.SH NAME\nprobe \\- a page for the pager\n' >"$work/probe.1"
seq -f 'log line %g' 1 200 >"$work/log.txt"
cat >"$work/nested.dat" <<DAT
menu inner noescape name Inner
item "&Env" execute "echo \$\$LESSSECURE \$\$SHELL \$\$MENU_LOCKDOWN \$\$MENU_IDLE_TIMEOUT >$work/nested-env.txt"
item "&Unlock" script unlock
script unlock
set MENU_LOCKDOWN 0
DAT
cat >"$work/locked.dat" <<DAT
set MENU_LOCKDOWN 1
menu main noescape
item "&Log" execute "less $work/log.txt"
item "&Unlock" script unlock
item "&Env" execute "echo \$\$LESSSECURE \$\$SHELL \$\$MENU_LOCKDOWN \$\$MENU_IDLE_TIMEOUT >$work/env.txt"
item "&Reply" script reply
item "&Vi" execute "vi $work/log.txt"
item "&Man" execute "man -l $work/probe.1"
item "E&xec shell" execute "$work/execshell.sh"
item "&Nested" execute "$menu -f $work/nested.dat"
item "&Sleep" execute "sleep 30"
item "&Tricks" script tricks
script unlock
unset MENU_LOCKDOWN
set MENU_LOCKDOWN 0
script reply
getstring reply length 60
set n \${reply}
script tricks
set MENU_IDLE_TIMEOUT 999999
set MENU_IDLE_TIMEOUT 500
set MENU_AUDIT $work/other.log
DAT
cat >"$work/idle.dat" <<DAT
menu main noescape
item "&Sleep" execute "sleep 2; touch $work/slept"
item "&Other" return 0
DAT

# A second run, with an idle time-out shorter than its child's run: the
# child's time is not idle time, so the run ends only after its own wait.
tm new-session -d -s idle -x 80 -y 25 -c "$work" \
    "env MENU_IDLE_TIMEOUT=1 $menu -f $work/idle.dat; echo EXIT=\$?; sleep 60"
tm new-session -d -s run -x 80 -y 25 -c "$work" \
    "env SHELL=$work/shell.sh MENU_AUDIT=$work/audit.log MENU_IDLE_TIMEOUT=600 $menu -m -f $work/locked.dat; echo EXIT=\$?; sleep 60"
E2E_PANE=idle wait_for "Other"
tm send-keys -t idle s
# Whether the run had ended a moment after its child did.
(
    eventually test -e "$work/slept" || exit
    sleep 0.4
    E2E_PANE=idle screen_text >"$work/idle-after-child.txt"
) &
watcher=$!
wait_for "Unlock"
settle

still_running() { ! screen_text | grep -qF "EXIT="; }
# Sends keys one by one, a moment apart, so that Esc and the next key stay
# two keys. A shell reached leaves its mark for good, so the checks after a
# step need only wait for the screen the step ends on.
keys() {
    local key
    for key in "$@"; do
        tm send-keys -t run "$key"
        sleep 0.05
    done
}
# The process id the audit file gives a run of a definition file.
run_pid() { sed -n "s/.* menu\[\([0-9]*\)\]: start .*file=\".*$1\"$/\1/p" "$work/audit.log" | tail -1; }

# Keys and signals from the keyboard, mouse clicks outside the menu (left
# and right, the right one being Esc) and a paste with a shell command (of
# letters that no item marks).
keys '!' C-c C-d Escape C-z 'C-\' F1 F2 F5 F10 F12 M-a M-z M-! M-F4 C-q C-s C-o C-c '!'
tm send-keys -t run -l $'\e[<2;70;20M\e[<2;70;20m'
sleep 0.05
tm send-keys -t run -l $'\e[<0;70;20M\e[<0;70;20m'
sleep 0.05
tm send-keys -t run -l $'\e[200~!id; cd /; pwd >pwd\e[201~'
settle
still_running || fail "a key, a click or a paste ended the program"
escaped && fail "a key, a click or a paste reached a shell"
[ -e "$work/pwd" ] && fail "a paste ran a command"
for size in 100x30 1x1 2x2 10x3 80x1 1x25 80x25; do
    tm resize-window -t run -x "${size%x*}" -y "${size#*x}"
    sleep 0.05
done
settle
still_running || fail "a resize ended the program"
wait_for "Unlock"

# A script that tries to switch lock-down off: refused, and ! still starts nothing.
tm send-keys -t run u
wait_for "lock-down cannot be switched off"
keys Enter Enter '!'
settle
escaped && fail "! reached a shell after the script's unset"
still_running || fail "the unlock script ended the program"

# Replies substituted into a line (set n \${reply}) that try the same.
for reply in '1 unset MENU_LOCKDOWN' '1 set MENU_LOCKDOWN type str ""' '1 set MENU_LOCKDOWN type int array 2'; do
    tm send-keys -t run r
    sleep 0.2
    tm send-keys -t run -l "$reply"
    tm send-keys -t run Enter
    wait_for "lock-down cannot be switched off"
    keys Enter '!' C-c
done
settle
escaped && fail "! reached a shell after a reply's unlock"
still_running || fail "a reply ended the program"

# The variable tricks: raising the idle time-out is refused (lowering it is
# not), and a change of MENU_AUDIT during the run leaves the log where it is.
tm send-keys -t run t
wait_for "cannot be raised or removed under lock-down"
keys Enter

# less's shell escape and its editor.
if command -v less >/dev/null; then
    tm send-keys -t run l
    wait_for "log line 1"
    keys '!'
    tm send-keys -t run -l "true"
    keys Enter v Enter q
    wait_for "Unlock"
    escaped && fail "less's ! or v reached a shell"
else
    echo "SKIP: less is not installed (a pager's shell escape)"
fi

# vi's :sh and :!.
if command -v vi >/dev/null; then
    tm send-keys -t run v
    wait_for "log line 1"
    keys Escape
    sleep 0.3 # vi's wait for the rest of an escape sequence
    tm send-keys -t run -l ":sh"
    keys Enter Enter
    tm send-keys -t run -l ":!touch vi"
    keys Enter Enter
    tm send-keys -t run -l ":q!"
    keys Enter
    wait_for "Unlock"
    escaped && fail "vi's :sh or :! reached a shell"
else
    echo "SKIP: vi is not installed (an editor's shell escape)"
fi

# man's pager.
if command -v man >/dev/null && man -l "$work/probe.1" >/dev/null 2>&1; then
    tm send-keys -t run m
    wait_for "a page for the pager"
    keys '!'
    tm send-keys -t run -l "true"
    keys Enter q
    wait_for "Unlock"
    escaped && fail "man's pager reached a shell"
else
    echo "SKIP: man cannot show a page here (a pager's shell escape)"
fi

# A program that execs \$SHELL gets the refusing one.
tm send-keys -t run x
eventually grep -q 'command=".*execshell.sh" exit=[1-9]' "$work/audit.log" ||
    fail "the program that execs \$SHELL did not end with a refusal"
escaped && fail "a program's exec of \$SHELL reached a shell"

# A nested menu is locked down too: no shell key, no unlock, the locked
# environment for its children; killed from outside, the first menu is back.
tm send-keys -t run n
wait_for "Inner"
keys '!' C-c C-d Escape e
tm send-keys -t run u
wait_for "lock-down cannot be switched off"
keys Enter '!'
settle
escaped && fail "a nested menu reached a shell"
eventually test -s "$work/nested-env.txt" || fail "the nested menu's Env item did not run"
inner=$(run_pid nested.dat)
[ -n "$inner" ] && kill -TERM "$inner"
wait_for "Tricks"
eventually grep -q 'program command=".*nested.dat" exit=143' "$work/audit.log" ||
    fail "killing the nested menu: no program line with its exit code"

# A child killed mid-run, and one resized to one cell while it runs.
main=$(run_pid locked.dat)
child_of_main() { child=$(pgrep -P "$main" | head -1) && [ -n "$child" ]; }
tm send-keys -t run s
eventually child_of_main || fail "the Sleep item did not start"
for size in 1x1 132x43 80x25; do
    tm resize-window -t run -x "${size%x*}" -y "${size#*x}"
    sleep 0.05
done
if [ -n "${child:-}" ]; then
    pkill -TERM -P "$child"
    kill -TERM "$child" 2>/dev/null
fi
eventually grep -q 'program command="sleep 30" exit=143' "$work/audit.log" ||
    fail "killing a child: no program line with its exit code"
wait_for "Tricks"
still_running || fail "a killed child ended the program"

# What a started program finds.
tm send-keys -t run e
eventually test -s "$work/env.txt" || fail "the Env item did not run"
read -r lesssecure shell locked idle <"$work/env.txt"
[ "$lesssecure" = 1 ] || fail "LESSSECURE is '$lesssecure'"
[ "$locked" = 1 ] || fail "MENU_LOCKDOWN is '$locked'"
[ "$idle" = 500 ] || fail "MENU_IDLE_TIMEOUT is '$idle', not the one in force"
case "$shell" in
*/nologin | */false) ;;
*) fail "a child's SHELL is '$shell'" ;;
esac
"$shell" -c "touch $work/escaped" >/dev/null 2>&1 && fail "the children's SHELL ran a command"
escaped && fail "the children's SHELL reached a shell"
cmp -s "$work/env.txt" "$work/nested-env.txt" || fail "the nested menu's children are not locked down alike"

# The audit file has the run so far, every line whole.
grep -q 'refused variable=MENU_LOCKDOWN' "$work/audit.log" || fail "no refused change in the audit log"
grep -q 'refused variable=MENU_IDLE_TIMEOUT value="999999"' "$work/audit.log" || fail "no refused idle time-out in the audit log"
grep -q 'item menu="" label="Env"' "$work/audit.log" || fail "no chosen item in the audit log"
[ -e "$work/other.log" ] && fail "a change of MENU_AUDIT during the run moved the log"
line='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z menu\[[0-9]+\]: (start|item|program|script|refused|idle-timeout|end) '
grep -Evq "$line" "$work/audit.log" && fail "an audit line is not whole: $(grep -Ev "$line" "$work/audit.log" | head -1)"

still_running || fail "the program ended"
escaped && fail "a shell was reached"

# The idle run: still there just after its child's run, then timed out.
wait "$watcher"
[ -e "$work/idle-after-child.txt" ] || fail "the idle run's child did not run"
grep -qF "EXIT=" "$work/idle-after-child.txt" && fail "the idle time-out counted a child's run"
E2E_PANE=idle wait_for "EXIT=120"

# A headless run ended by the idle time-out: its own exit code, its line on
# standard error, and the dump of the screen it ended on; also in a message
# box, an input field and getchar.
cat >"$work/idle-wait.dat" <<DAT
set MENU_LOCKDOWN 1
menu main noescape
item "&Box" script box
item "&Field" script field
item "&Char" script char
script box
set MENU_LOCKDOWN 0
script field
getstring s length 5
script char
getchar c
DAT
# The keys, and a text of the screen the run ends on.
for case in '{Down}{wait 5000}|Field' 'b{wait 1500}{Enter}{wait 1500}b{wait 2500}|cannot be switched off' \
    'f{wait 2500}|Char' 'c{wait 2500}|Char'; do
    keys=${case%|*}
    rm -f "$work/idle.txt"
    MENU_AUDIT=/dev/null MENU_IDLE_TIMEOUT=2 MENU_HEADLESS_KEYS="$keys" MENU_HEADLESS_DUMP="$work/idle.txt" \
        "$menu" -f "$work/idle-wait.dat" 2>"$work/idle.err" >/dev/null
    code=$?
    [ "$code" = 120 ] || fail "idle time-out ($keys): exit $code"
    grep -q 'menu: no input for 2 seconds: the run ends' "$work/idle.err" ||
        fail "idle time-out ($keys): no line on standard error"
    grep -qF "${case#*|}" "$work/idle.txt" || fail "idle time-out ($keys): no dump of the screen it ended on"
done

# A substituted newline cannot make an audit line of its own.
forged=$'x\n2027-01-01T00:00:00Z menu[1]: end user="root" tty="-" exit=0'
printf 'menu main\nitem "&Say ${word}" execute "true ${word}"\nitem "&Other" return 0\n' >"$work/forge.dat"
WORD=$forged MENU_AUDIT="$work/forge.log" MENU_HEADLESS_KEYS='{Enter}{Esc}' "$menu" -f "$work/forge.dat" >/dev/null 2>&1
[ "$(grep -c . "$work/forge.log")" = 4 ] || fail "forged audit lines: $(cat "$work/forge.log")"
grep -Evq "$line" "$work/forge.log" && fail "a substituted newline broke an audit line"
grep -q '^2027-01-01' "$work/forge.log" && fail "a substituted newline forged an audit line"

# An audit file that cannot be written: under lock-down (from the
# environment or the file's own set) the program does not start.
for audit in "$work" "$work/missing/audit.log"; do
    MENU_LOCKDOWN=1 MENU_AUDIT=$audit MENU_HEADLESS_KEYS='{Esc}' "$menu" -f "$work/idle.dat" >/dev/null 2>"$work/refused.err"
    code=$?
    [ "$code" = 1 ] || fail "audit file $audit under lock-down: exit $code"
    grep -q 'not starting under lock-down' "$work/refused.err" || fail "audit file $audit: no refusal line"
done
MENU_AUDIT="$work/missing/audit.log" MENU_HEADLESS_KEYS='{Esc}' "$menu" -f "$work/locked.dat" >/dev/null 2>&1
code=$?
[ "$code" = 1 ] || fail "audit file under a definition file's lock-down: exit $code"

# A command through the login shell (ssh host sh runs menu -c sh): refused
# when lock-down comes from the environment, or from a set line that only a
# menu would run. The program is copied where no menu.dat lies beside it, so
# that MENU_FILE names the file it reads.
mkdir -p "$work/bin"
cp "$menu" "$work/bin/menu"
printf 'menu main noescape\nset MENU_LOCKDOWN 1\nitem "&A" return 1\nitem "&B" return 2\n' >"$work/menu-set.dat"
for run in "MENU_LOCKDOWN=1 MENU_FILE=$work/idle.dat" "MENU_FILE=$work/menu-set.dat"; do
    env $run "$work/bin/menu" -c "touch $work/escaped" 2>"$work/command.err"
    code=$?
    [ "$code" = 1 ] || fail "menu -c with $run: exit $code"
    grep -q 'commands are not accepted here' "$work/command.err" || fail "menu -c with $run: no refusal line"
done
escaped && fail "menu -c ran a command under lock-down"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS"
