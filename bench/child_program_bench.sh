#!/usr/bin/env bash
# A full-screen child program inside an item, against the same program run
# directly, in the same 80x25 tmux pane and the same run: less on a
# 10,000-line file, paged from its first line to its end.
#
# Measures, for each way:
#   time   from sending the page keys to the pane showing the end of the file
#          (median of RUNS)
#   bytes  written to the pane (the outer terminal) meanwhile
#   screen whether the pane shows what it showed before less started, once
#          less has been left with q (the menu, or the shell's screen)
# and the ratios item / direct.
#
# Usage: bench/child_program_bench.sh BUILD_DIR [RUNS]   (default 3 runs)
# Environment: SCROLL=page (default: the f key, a page at a time) or line (j).
set -u

build=${1:?usage: child_program_bench.sh BUILD_DIR [RUNS]}
runs=${2:-3}
menu=$(cd "$build" && pwd)/menu
for tool in tmux less; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
[ -x "$menu" ] || { echo "$menu is not built"; exit 1; }

BENCH_NAME=child_bench
. "$(dirname "$0")/tmux_bench.bash"

seq -f 'line %g of the log file, with some text to fill the row' 1 10000 >"$work/log.txt"
printf 'menu main at 5,20\nitem Log execute "less %s"\nitem Quit return 1\n' \
    "$work/log.txt" >"$work/bench.dat"
# Pages (f) from the first screen to the last one, and some to spare; with
# SCROLL=line, lines (j) instead.
if [ "${SCROLL:-page}" = line ]; then
    keys=$(printf '%*s' 10000 '' | tr ' ' 'j')
else
    keys=$(printf '%*s' $((10000 / 24 + 5)) '' | tr ' ' 'f')
fi

now_ns() { date +%s%N; }
shows() { tm capture-pane -p -t bench | grep -q -- "$1"; }
wait_for() {
    local i
    for i in $(seq 1 3000); do
        shows "$1" && return 0
        sleep 0.005
    done
    return 1
}

# one_run WAY: prints "time_ms bytes screen_ok" for one paging run.
one_run() {
    local way=$1
    tm kill-session -t bench
    if [ "$way" = item ]; then
        tm new-session -d -s bench -x 80 -y 25 "$(printf '%q' "$menu") -f $work/bench.dat; sleep 600"
        wait_for "Quit" || { echo "- - -"; return; }
        sleep 0.3
        tm capture-pane -p -t bench >"$work/before.txt"
        tm send-keys -t bench Enter
    else
        tm new-session -d -s bench -x 80 -y 25 "sh -c 'clear; echo shell screen; sh'"
        wait_for "shell screen" || { echo "- - -"; return; }
        sleep 0.3
        tm capture-pane -p -t bench >"$work/before.txt"
        tm send-keys -t bench "less $work/log.txt" Enter
    fi
    wait_for "line 1 of the log" || { echo "- - -"; return; }
    sleep 0.3
    rm -f "$work/out"
    tm pipe-pane -t bench -o "cat > $work/out"
    sleep 0.2
    local t0 t1
    t0=$(now_ns)
    tm send-keys -t bench -l "$keys"
    wait_for "line 10000 of the log" || { echo "- - -"; return; }
    wait_for "(END)" || true
    t1=$(now_ns)
    sleep 0.3
    tm pipe-pane -t bench
    local bytes
    bytes=$(stat -c %s "$work/out")
    tm send-keys -t bench q
    sleep 0.8
    tm capture-pane -p -t bench >"$work/after.txt"
    local ok=no
    if [ "$way" = direct ]; then
        # The shell prints its prompt again below: compare the first line.
        [ "$(head -1 "$work/before.txt")" = "$(head -1 "$work/after.txt")" ] && ok=yes
    else
        cmp -s "$work/before.txt" "$work/after.txt" && ok=yes
    fi
    echo "$(((t1 - t0) / 1000000)) $bytes $ok"
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

declare -A time_ms bytes screen
for way in direct item; do
    : >"$work/$way.runs"
    for run in $(seq 1 "$runs"); do
        one_run "$way" >>"$work/$way.runs"
    done
    time_ms[$way]=$(awk '{print $1}' "$work/$way.runs" | median)
    bytes[$way]=$(awk '{print $2}' "$work/$way.runs" | median)
    screen[$way]=$(awk '{print $3}' "$work/$way.runs" | sort -u | tr '\n' ' ')
done
tm kill-session -t bench

printf '\n%-8s %10s %12s %16s\n' way "time ms" "bytes" "screen after"
for way in direct item; do
    printf '%-8s %10s %12s %16s\n' "$way" "${time_ms[$way]}" "${bytes[$way]}" "${screen[$way]}"
done
awk -v a="${time_ms[item]}" -v b="${time_ms[direct]}" -v c="${bytes[item]}" -v d="${bytes[direct]}" \
    'BEGIN {if (b > 0) printf "time item/direct: %.2f\n", a / b;
            if (d > 0) printf "bytes item/direct: %.2f\n", c / d}'
