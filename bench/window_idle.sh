#!/usr/bin/env bash
# Window presenter idle cost: the menu program waits for a key in a window
# under Xvfb for IDLE_S seconds; counts the context switches (voluntary and
# not) of all its threads from /proc, and its CPU time. The same menu in the
# terminal presenter (an 80x25 tmux pane) is the reference of the same run.
# Also the time from a key sent with xdotool to the window showing its
# effect, polled with xwd (an upper bound: it includes xwd's own time).
#
# Usage: window_idle.sh BUILD_DIR   (needs xvfb-run, xdotool, xwd, tmux)
# Environment: IDLE_S (default 10).
set -u

build=$(cd "${1:?usage: window_idle.sh BUILD_DIR}" && pwd)
IDLE_S=${IDLE_S:-10}
for tool in xvfb-run xdotool xwd tmux; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
if [ -z "${WINDOW_IDLE_INSIDE:-}" ]; then
    WINDOW_IDLE_INSIDE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build"
fi

work=$(mktemp -d)
socket="window_idle_$$_${RANDOM}"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cat >"$work/idle.dat" <<'DAT'
menu main name " Idle " at -1,-1 dims 8,30 border double shadow background blue textcolor btwhite
item "&First" return 1
item "&Second" return 2
DAT

# switches PID: context switches of all threads so far.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/{n += $2} END {print n + 0}'
}
cpu_ticks() { awk '{print $14 + $15}' /proc/"$1"/stat; }

# measure NAME PID
measure() {
    sleep 1
    local s0 c0 s1 c1
    s0=$(switches "$2")
    c0=$(cpu_ticks "$2")
    sleep "$IDLE_S"
    s1=$(switches "$2")
    c1=$(cpu_ticks "$2")
    printf '%-10s idle %ss: %d context switches, %d CPU ticks, %d threads\n' "$1" "$IDLE_S" \
        $((s1 - s0)) $((c1 - c0)) "$(ls /proc/"$2"/task | wc -l)"
}

(cd "$work" && exec env MENU_PRESENTER=window "$build/menu" -f "$work/idle.dat") &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^menu$' | head -1)
measure window "$pid"

# A key to its frame: Down, then poll the window until it changes.
xwd -id "$wid" -silent >"$work/before.xwd"
start=$(date +%s%N)
xdotool key --window "$wid" Down
for _ in $(seq 1 200); do
    xwd -id "$wid" -silent >"$work/after.xwd"
    cmp -s "$work/before.xwd" "$work/after.xwd" || break
done
end=$(date +%s%N)
t0=$(date +%s%N)
xwd -id "$wid" -silent >/dev/null
t1=$(date +%s%N)
printf 'window     key to frame: %d ms, of which one xwd dump takes %d ms (60 Hz frame: 16.7 ms)\n' \
    $(((end - start) / 1000000)) $(((t1 - t0) / 1000000))
kill "$pid"
wait "$pid" 2>/dev/null
pid=""

printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$work/tmux.conf"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s idle -x 80 -y 25 -c "$work" \
    "MENU_PRESENTER=terminal $build/menu -f $work/idle.dat"
sleep 0.5
tpid=$(pgrep -f "$build/menu -f $work/idle.dat" | head -1)
[ -n "$tpid" ] && measure terminal "$tpid"
