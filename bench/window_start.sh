#!/usr/bin/env bash
# The window's start under Xvfb: process start to the end of a run whose
# menu ends at its first idle (an everytime item returns), so the time holds
# the program's start, loading the window module (and SDL2 under it),
# opening the window, the first frame and the exit. With a second build
# directory (one whose program links SDL2 itself, a build from before the
# module) both run alternately in the same run on one processor; medians.
#
# Usage: bench/window_start.sh BUILD_DIR [OTHER_BUILD_DIR] [ROUNDS] [CPU]   (default 60 rounds, CPU 1)
# Needs xvfb-run (Debian: xvfb).
set -u

build=$(cd "${1:?usage: window_start.sh BUILD_DIR [OTHER_BUILD_DIR] [ROUNDS] [CPU]}" && pwd)
other=${2:-}
[ -n "$other" ] && other=$(cd "$other" && pwd)
rounds=${3:-60}
cpu=${4:-1}
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (apt-get install xvfb)"; exit 1; }

if [ -z "${WINDOW_BENCH_INSIDE:-}" ]; then
    WINDOW_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build" "$other" "$rounds" "$cpu"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'menu main\nitem "First" return 1\nitem "tick" everytime return 7\n' >"$work/tick.dat"

taskset -c "$cpu" python3 - "$work" "$rounds" "$build" $other <<'PY'
import os, statistics, sys, time
work, rounds, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
env = dict(os.environ, MENU_PRESENTER="window")
env.pop("MENU_HEADLESS_KEYS", None)
dat = os.path.join(work, "tick.dat")

def run(menu):
    t0 = time.perf_counter_ns()
    pid = os.posix_spawn(menu, [menu, "-f", dat], env, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, os.path.join(work, "err.txt"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)])
    _, status = os.waitpid(pid, 0)
    ms = (time.perf_counter_ns() - t0) / 1e6
    if os.waitstatus_to_exitcode(status) != 7:
        sys.exit(f"{menu}: exit {os.waitstatus_to_exitcode(status)}: {open(os.path.join(work, 'err.txt')).read()}")
    return ms

menus = [os.path.join(b, "menu") for b in builds]
times = {m: [] for m in menus}
for m in menus:
    run(m)
for i in range(rounds):
    for m in (menus if i % 2 == 0 else menus[::-1]):
        times[m].append(run(m))
print(f"== window: start to first frame and exit ({rounds} rounds, medians)")
base = statistics.median(times[menus[0]])
for m in menus:
    med = statistics.median(times[m])
    print(f"{m}: {med:7.2f} ms  ({med - base:+.2f} ms, x{med / base:.3f} of the first)")
PY
