#!/usr/bin/env bash
# Terminal presenter benchmark: the screen demo side by side with dialog and
# whiptail, each showing a five-item menu in the same 80x25 tmux pane.
#
# Measures, per program:
#   idle   context switches and CPU time over IDLE_S seconds while the menu
#          waits for a key (from /proc/PID/status and /proc/PID/stat)
#   esc    time from sending a lone Esc to the process' end (median of RUNS)
#   move   bytes the program writes to the terminal for one highlight move
#          (Down key), and the number of write() calls for it (with strace)
#   start  time from fork and exec to the first complete frame (median of
#          RUNS, on an 80x25 pty of python3's), and its ratio to each peer
#   frame  bytes of the first frame: written until the output rests after it
#
# Usage: presenter_bench.sh BUILD_DIR   (the demo is BUILD_DIR/screen_demo)
# Environment: IDLE_S (default 10), RUNS (default 7).
set -u

build=${1:?usage: presenter_bench.sh BUILD_DIR}
demo=$build/screen_demo
IDLE_S=${IDLE_S:-10}
RUNS=${RUNS:-7}
for tool in tmux dialog whiptail; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
[ -x "$demo" ] || { echo "needs $demo (build the screen_demo target)"; exit 1; }

BENCH_NAME=presenter_bench
. "$(dirname "$0")/tmux_bench.bash"

items=(1 "Word processor" 2 "Spreadsheet" 3 "Disk utilities" 4 "Network setup" 5 "DOS prompt")
declare -A command
command[screen_demo]="$(printf '%q' "$demo")"
# The same demo told to use the terminal's 16 colours, as the peers do,
# instead of the exact VGA colours from the 256-colour set.
command[screen_demo_16]="env MENU_COLOURS=16 $(printf '%q' "$demo")"
# And with 24-bit colours, the longest colour sequences.
command[screen_demo_tc]="env MENU_COLOURS=truecolor $(printf '%q' "$demo")"
command[dialog]="dialog --menu Choose 15 40 5 $(printf '%q ' "${items[@]}")"
command[whiptail]="whiptail --menu Choose 15 40 5 $(printf '%q ' "${items[@]}")"
programs=(screen_demo screen_demo_16 screen_demo_tc dialog whiptail)

now_ns() { date +%s%N; }

# A complete frame shows every item.
frame_complete() {
    local text
    text=$(tm capture-pane -p -t bench) || return 1
    for s in "Word processor" "Spreadsheet" "Disk utilities" "Network setup" "DOS prompt"; do
        [[ $text == *"$s"* ]] || return 1
    done
}

# start PROGRAM [WRAPPER]: runs it in a fresh pane; its pid goes to $work/pid,
# the time just before exec to $work/t0.
start() {
    local name=$1 wrapper=${2:-}
    tm kill-session -t bench
    rm -f "$work/pid" "$work/t0"
    tm new-session -d -s bench -x 80 -y 25 \
        "sh -c 'echo \$\$ > $work/pid; date +%s%N > $work/t0; exec $wrapper ${command[$name]} 2>/dev/null'; sleep 600"
    local i
    for i in $(seq 1 400); do
        frame_complete && [ -s "$work/t0" ] && return 0
        sleep 0.005
    done
    echo "$name: no complete frame" >&2
    return 1
}

pid() { cat "$work/pid"; }
alive() { [ -d "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
ctx() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# Median time from exec to the first complete frame over RUNS runs, on an
# 80x25 pty of our own (tmux's capture is too coarse to time this): the
# moment the output, escape sequences left out, holds every item.
first_frame_ms() {
    eval "set -- ${command[$1]}"
    python3 - "$RUNS" "$@" <<'PY'
import os, pty, re, select, signal, struct, sys, time, fcntl, termios
runs, argv = int(sys.argv[1]), sys.argv[2:]
items = [b"Word processor", b"Spreadsheet", b"Disk utilities", b"Network setup", b"DOS prompt"]
csi = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78])")
times, sizes = [], []
for _ in range(runs):
    os.environ["TERM"] = "tmux-256color"
    t0 = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvp(argv[0], argv)
    out, done = b"", None
    while done is None and time.monotonic() - t0 < 5:
        r, _, _ = select.select([fd], [], [], 0.5)
        if not r:
            continue
        try:
            out += os.read(fd, 65536)
        except OSError:
            break
        text = csi.sub(b"", out)
        if all(i in text for i in items):
            done = time.monotonic()
    # The frame's size: everything written until the output rests.
    while done is not None:
        r, _, _ = select.select([fd], [], [], 0.3)
        if not r:
            break
        try:
            out += os.read(fd, 65536)
        except OSError:
            break
    if done is not None:
        sizes.append(len(out))
    os.kill(pid, signal.SIGTERM)
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    if done is not None:
        times.append((done - t0) * 1000)
times.sort()
sizes.sort()
print("%.1f %d" % (times[len(times) // 2], sizes[len(sizes) // 2]) if times else "- -")
PY
}

declare -A idle_ctx idle_cpu esc_ms move_bytes move_writes start_ms frame_bytes

for name in "${programs[@]}"; do
    # ---- idle ----
    start "$name" || continue
    sleep 0.5
    p=$(pid)
    c0=$(ctx "$p")
    u0=$(cpu_ticks "$p")
    sleep "$IDLE_S"
    idle_ctx[$name]=$(($(ctx "$p") - c0))
    idle_cpu[$name]=$(awk -v t=$(($(cpu_ticks "$p") - u0)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN {printf "%.0f", t * 1000 / hz}')

    # ---- bytes for one highlight move ----
    tm pipe-pane -t bench -o "cat > $work/out"
    sleep 0.3
    before=$(stat -c %s "$work/out")
    tm send-keys -t bench Down
    sleep 0.5
    move_bytes[$name]=$(($(stat -c %s "$work/out") - before))
    tm pipe-pane -t bench

    # ---- Esc latency ----
    samples=()
    for run in $(seq 1 "$RUNS"); do
        start "$name" || break
        sleep 0.2
        p=$(pid)
        t0=$(now_ns)
        tm send-keys -t bench Escape
        while alive "$p"; do sleep 0.001; done
        samples+=($((($(now_ns) - t0) / 1000)))
    done
    esc_ms[$name]=$(printf '%s\n' "${samples[@]}" | median | awk '{printf "%.1f", $1 / 1000}')

    # ---- exec to first complete frame ----
    read -r start_ms[$name] frame_bytes[$name] <<<"$(first_frame_ms "$name")"

    # ---- write() calls for one highlight move ----
    move_writes[$name]="-"
    if command -v strace >/dev/null; then
        start "$name" "strace -f -qq -e trace=write -o $work/strace" || continue
        sleep 0.5
        : >"$work/strace"
        n0=$(grep -c 'write(' "$work/strace")
        tm send-keys -t bench Down
        sleep 0.5
        move_writes[$name]=$(($(grep -c 'write(' "$work/strace") - n0))
    fi
done
tm kill-session -t bench

printf '\n%-15s %12s %12s %10s %12s %12s %12s %12s\n' program "idle ctxsw" "idle cpu ms" \
    "esc ms" "move bytes" "move writes" "start ms" "frame bytes"
for name in "${programs[@]}"; do
    printf '%-15s %12s %12s %10s %12s %12s %12s %12s\n' "$name" "${idle_ctx[$name]:--}" \
        "${idle_cpu[$name]:--}" "${esc_ms[$name]:--}" "${move_bytes[$name]:--}" \
        "${move_writes[$name]:--}" "${start_ms[$name]:--}" "${frame_bytes[$name]:--}"
done
echo
for ours in screen_demo screen_demo_16 screen_demo_tc; do
    for peer in dialog whiptail; do
        if [ -n "${start_ms[$ours]:-}" ] && [ -n "${start_ms[$peer]:-}" ]; then
            awk -v a="${start_ms[$ours]}" -v b="${start_ms[$peer]}" -v o="$ours" -v p="$peer" \
                'BEGIN {if (b > 0) printf "start time %s/%s: %.2f\n", o, p, a / b}'
        fi
        if [ -n "${frame_bytes[$ours]:-}" ] && [ -n "${frame_bytes[$peer]:-}" ]; then
            awk -v a="${frame_bytes[$ours]}" -v b="${frame_bytes[$peer]}" -v o="$ours" -v p="$peer" \
                'BEGIN {if (b > 0) printf "frame bytes %s/%s: %.2f\n", o, p, a / b}'
        fi
        if [ -n "${move_bytes[$ours]:-}" ] && [ -n "${move_bytes[$peer]:-}" ]; then
            awk -v a="${move_bytes[$ours]}" -v b="${move_bytes[$peer]}" -v o="$ours" -v p="$peer" \
                'BEGIN {if (b > 0) printf "move bytes %s/%s: %.2f\n", o, p, a / b}'
        fi
    done
done
