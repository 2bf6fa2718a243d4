#!/usr/bin/env bash
# The menu program where the window presenter's module is not installed (a
# server with the package menu-shell alone): copies of the programs in a
# folder without menu-window.so run the terminal and headless end-to-end
# tests; choosing the window gives its one line and the terminal; and the
# program never maps SDL2.
#
# Usage: without_window_module.sh BUILD_DIR
set -u

build=$(cd "${1:?usage: without_window_module.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$build/menu" ] || { echo "FAIL: $build/menu is not built"; exit 1; }
E2E_NAME=alone
E2E_PANE=run
. "$here/tmux_session.bash" # work (removed at exit), tm, fail, wait_for
alone=$work/alone
mkdir "$alone"
cp "$build/menu" "$build/sedit" "$build/menu.dat" "$alone"/

bash "$here/headless_program.sh" "$alone" || fail "the headless tests without the module"
bash "$here/menu_program.sh" "$alone" || fail "the terminal tests without the module"

# The window asked for: the line, then the menu in the terminal (a tmux pane).
printf 'menu main\nitem "First" return 1\nitem "Second" return 2\n' >"$work/test.dat"
tm new-session -d -s run -x 80 -y 25 -c "$work" \
    "MENU_PRESENTER=window DISPLAY=:0 $alone/menu -f $work/test.dat 2>$work/err.txt; echo EXIT=\$?; sleep 60"
wait_for "Second" >/dev/null
pid=$(pgrep -n -f "^$alone/menu -f $work/test.dat")
if [ -n "$pid" ]; then
    grep -qi sdl "/proc/$pid/maps" && fail "the program mapped SDL2 without the window module"
else
    fail "the program is not running"
fi
tm send-keys -t run Down Enter
wait_for "EXIT=2" >/dev/null
line="the window presenter is not installed: install menu-shell-window; using the terminal"
[ "$(cat "$work/err.txt")" = "$line" ] || fail "the window without its module said: $(cat "$work/err.txt")"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "without the window module: all passed"
