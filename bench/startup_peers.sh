#!/usr/bin/env bash
# Start-up of the two programs against whiptail and dialog, in the same run:
#   version   `menu --version`, `sedit --version`, `whiptail --version`,
#             `dialog --version`: process start to exit;
#   frame     the same 3-item menu on an 80x25 pseudo-terminal: fork to the
#             last byte of the first screen (the last item written and the
#             output then at rest for 40 ms);
#   libraries `ldd BUILD_DIR/menu | wc -l` (and of /usr/bin/menu when installed).
# Every round runs each program once, in an order that alternates from round
# to round, on one processor (taskset); medians are reported, and each
# program's ratio to whiptail and to dialog.
#
# The floor (printf writing the marker) is shown beside them: what starting
# any process on the pty costs.
#
# Usage: bench/startup_peers.sh BUILD_DIR [ROUNDS] [CPU] [OTHER_BUILD_DIR...]
#   (default 200 rounds, CPU 1). Other build directories join the same run
#   (their programs named after the folder): a build before a change, or
#   one with the shared C++ runtime.
# whiptail and dialog are installed with apt-get when missing (for the bench only).
set -u

build=$(cd "${1:?usage: startup_peers.sh BUILD_DIR [ROUNDS] [CPU]}" && pwd)
rounds=${2:-200}
cpu=${3:-1}
others=()
for o in "${@:4}"; do others+=("$(cd "$o" && pwd)"); done
for p in whiptail dialog; do
    if ! command -v "$p" >/dev/null; then
        sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$p" >/dev/null ||
            { echo "needs $p"; exit 1; }
    fi
done
[ -x "$build/menu" ] && [ -x "$build/sedit" ] || { echo "$build/menu and sedit are not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/three.dat" <<'DAT'
menu main name " Choose " at -1,-1 dims 5,20
item "First" return 1
item "Second" return 2
item "Third" return 3
DAT

echo "== libraries"
echo "ldd $build/menu: $(ldd "$build/menu" | wc -l)"
echo "ldd $build/sedit: $(ldd "$build/sedit" | wc -l)"
for o in "${others[@]}"; do echo "ldd $o/menu: $(ldd "$o/menu" | wc -l)"; done
[ -x /usr/bin/menu ] && echo "ldd /usr/bin/menu: $(ldd /usr/bin/menu | wc -l)"

taskset -c "$cpu" python3 - "$build" "$work" "$rounds" "${others[@]}" <<'PY'
import os, select, signal, statistics, struct, sys, time, fcntl, termios

build, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
others = sys.argv[4:]
dat = os.path.join(work, "three.dat")
env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
for k in ("MENU_HEADLESS_KEYS", "MENU_PRESENTER", "DISPLAY", "WAYLAND_DISPLAY"):
    env.pop(k, None)

def run_version(argv):
    t0 = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)])
    os.waitpid(pid, 0)
    return (time.perf_counter_ns() - t0) / 1e6

def run_frame(argv, marker=b"Third", rest_ms=40):
    # posix_spawn (no copy of this process) on a new session whose first
    # terminal opened is the pty: the program's controlling terminal.
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    name = os.ttyname(slave)
    t0 = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, env, setsid=True, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
        (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
    os.close(slave)
    out, seen, last = b"", False, t0
    deadline = time.time() + 5
    while time.time() < deadline:
        r, _, _ = select.select([master], [], [], rest_ms / 1000 if seen else 1)
        if not r:
            if seen: break
            continue
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data: break
        last = time.perf_counter_ns()
        out += data
        seen = seen or marker in out
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(master)
    return (last - t0) / 1e6 if seen else float("nan")

which = lambda p: next(os.path.join(d, p) for d in os.environ["PATH"].split(":")
                       if os.access(os.path.join(d, p), os.X_OK))
menu, sedit = os.path.join(build, "menu"), os.path.join(build, "sedit")
whiptail, dialog = which("whiptail"), which("dialog")
version = {
    "menu": [menu, "--version"], "sedit": [sedit, "--version"],
    "whiptail": [whiptail, "--version"], "dialog": [dialog, "--version"],
}
frame = {
    "menu": [menu, "-f", dat],
    "whiptail": [whiptail, "--menu", "Choose", "12", "40", "3", "1", "First", "2", "Second", "3", "Third"],
    "dialog": [dialog, "--menu", "Choose", "12", "40", "3", "1", "First", "2", "Second", "3", "Third"],
    # The floor: a program that only writes the marker.
    "printf": [which("printf"), "Third"],
}

def measure(title, table, run, n):
    times = {k: [] for k in table}
    names = list(table)
    for _ in range(3):  # warm the page cache
        for k in names: run(table[k])
    for i in range(n):
        order = names if i % 2 == 0 else names[::-1]
        for k in order:
            times[k].append(run(table[k]))
    med = {k: statistics.median(v) for k, v in times.items()}
    print(f"== {title} ({n} rounds, medians)")
    for k in names:
        print(f"{k:24s} {med[k]:7.3f} ms   x whiptail {med[k] / med['whiptail']:5.2f}"
              f"   x dialog {med[k] / med['dialog']:5.2f}")

for o in others:
    tag = os.path.basename(o)
    version["menu@" + tag] = [os.path.join(o, "menu"), "--version"]
    version["sedit@" + tag] = [os.path.join(o, "sedit"), "--version"]
    frame["menu@" + tag] = [os.path.join(o, "menu"), "-f", dat]

measure("version", version, run_version, rounds)
measure("first frame, 80x25 pty", frame, run_frame, max(rounds // 2, 10))
PY
