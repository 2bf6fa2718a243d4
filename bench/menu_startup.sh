#!/usr/bin/env bash
# Start-up cost of the menu program against dialog, in the same run: the time
# from the process start to its first frame on an 80x25 tmux pane, and the
# peak memory (max RSS) of a run that ends at the first frame.
#
# Usage: bench/menu_startup.sh BUILD_DIR [RUNS]   (default 15 runs each)
# The menu program shows its demo (menu.dat next to it); dialog shows a menu
# of the same size (18 x 46, six items). Medians are reported, and the ratio
# menu / dialog.
set -u

build=${1:?usage: menu_startup.sh BUILD_DIR [RUNS]}
runs=${2:-15}
menu=$(cd "$build" && pwd)/menu
for tool in tmux dialog python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
[ -x "$menu" ] || { echo "$menu is not built"; exit 1; }

work=$(mktemp -d)
socket="menu_bench_$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g escape-time 0\n' >"$work/tmux.conf"
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@" 2>/dev/null; }

# A server that stays up, so only the programs' own start is measured.
tm new-session -d -s keep -x 80 -y 25 "sleep 3600"

# measure NAME MARKER COMMAND...: one start to first frame, in microseconds,
# appended to $work/NAME.times; the peak RSS (KiB) to $work/NAME.rss.
measure() {
    local name=$1 marker=$2
    shift 2
    rm -f "$work/t0" "$work/rss"
    tm kill-session -t run
    python3 - "$work" "$socket" "$marker" "$name" \
        "date +%s%N >$work/t0; exec /usr/bin/time -f %M -o $work/rss $*" <<'PY'
import os, subprocess, sys, time
work, socket, marker, name, command = sys.argv[1:]
tmux = ["tmux", "-L", socket, "-f", os.path.join(work, "tmux.conf")]
subprocess.run(tmux + ["new-session", "-d", "-s", "run", "-x", "80", "-y", "25", command])
deadline = time.time() + 10
while time.time() < deadline:
    out = subprocess.run(tmux + ["capture-pane", "-p", "-t", "run"],
                         capture_output=True, text=True).stdout
    if marker in out:
        t1 = time.time_ns()
        try:
            t0 = int(open(os.path.join(work, "t0")).read())
        except (OSError, ValueError):
            continue
        with open(os.path.join(work, name + ".times"), "a") as f:
            f.write(str((t1 - t0) // 1000) + "\n")
        break
PY
    tm send-keys -t run Escape
    local i
    for i in $(seq 1 100); do
        [ -s "$work/rss" ] && break
        sleep 0.02
    done
    tail -1 "$work/rss" >>"$work/$name.rss" 2>/dev/null
}

items=()
for i in 1 2 3 4 5 6; do items+=("$i" "Item_number_$i"); done
for _ in $(seq 1 "$runs"); do
    measure menu "Main menu" env TERM=xterm-256color "$menu"
    measure dialog "Item_number_6" env TERM=xterm-256color dialog --title Main --menu Choose 18 46 6 \
        "${items[@]}"
done

python3 - "$work" <<'PY'
import statistics, sys, os
work = sys.argv[1]
def load(name, ext):
    try:
        return [int(x) for x in open(os.path.join(work, name + ext)).read().split()]
    except OSError:
        return []
res = {}
for name in ("menu", "dialog"):
    t, r = load(name, ".times"), load(name, ".rss")
    res[name] = (statistics.median(t) / 1000 if t else float("nan"),
                 statistics.median(r) if r else float("nan"), len(t))
    print(f"{name:7s} first frame {res[name][0]:8.1f} ms   max RSS {res[name][1]:8.0f} KiB   ({res[name][2]} runs)")
m, d = res["menu"], res["dialog"]
print(f"ratio   time {m[0] / d[0]:.2f}   memory {m[1] / d[1]:.2f}   (menu / dialog)")
PY
