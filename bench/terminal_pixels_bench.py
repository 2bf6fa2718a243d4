#!/usr/bin/env python3
"""Bytes and times of graphics mode (-g) on terminals: the demo run on a pty
of 26 x 80 cells of 8 x 16 pixels, as text cells and as sixel and kitty
pictures (MENU_TERMINAL_PIXELS=off, sixel, kitty), one program after another:

  first    bytes until the first screen rests
  move     bytes of one highlight move (Down, then Up), the median of 6, each
           sent just after a tick of the clock
  clock    bytes a second while the demo's clock runs, over IDLE seconds
  resize   ms from a resize (30 x 90 cells) to the picture sent again (the
           end of the image), no key pressed; cells: to the output resting

Given a second program (a build of another commit), each figure is shown for
both and as a ratio (this / reference), measured in the same run.

    bench/terminal_pixels_bench.py BUILD_DIR [REFERENCE_BUILD_DIR] [--idle 5]
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time


def set_size(fd, rows, columns, width, height):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, width, height))


class Run:
    def __init__(self, program, demo, mode, work):
        self.master, slave = pty.openpty()
        set_size(slave, 26, 80, 640, 416)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("MENU_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY")}
        env.update({"TERM": "xterm-256color", "MENU_PRESENTER": "terminal",
                    "MENU_TERMINAL_PIXELS": mode, "MENU_COLOURS": "256", "LANG": "C.UTF-8"})
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            os.close(self.master)
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.chdir(work)
            os.execve(program, [program, "-g", "-f", demo], env)
        os.close(slave)

    def read(self, quiet_s, limit_s=10.0, until=None):
        """Bytes until nothing came for quiet_s (or until `until` is in them)."""
        data = b""
        start = time.monotonic()
        last = start
        while time.monotonic() - start < limit_s:
            r, _, _ = select.select([self.master], [], [], quiet_s / 4)
            now = time.monotonic()
            if r:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                data += chunk
                last = now
                if until and until(data):
                    return data, now - start
            elif now - last >= quiet_s:
                break
        return data, last - start

    def send(self, keys):
        os.write(self.master, keys)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.master)


IMAGE_END = {"sixel": (b"\x1bP", b"\x1b\\"), "kitty": (b"\x1b_Ga=T", b"m=0;")}


def measure(program, demo, mode, idle_s):
    work = tempfile.mkdtemp(prefix="pxbench")
    run = Run(program, demo, mode, work)
    try:
        first, _ = run.read(1.0)
        moves = []
        for i in range(6):
            # Just after a tick of the clock, so that the move is measured alone.
            run.read(1.5, 1.2, until=lambda d: len(d) > 0)
            run.read(0.05, 0.5)
            run.send(b"\x1b[B" if i % 2 == 0 else b"\x1b[A")
            data, _ = run.read(0.3, 3.0)
            moves.append(len(data))
        moves.sort()
        clock, _ = run.read(idle_s + 1, idle_s)
        # A resize: the picture comes back without a key.
        set_size(run.master, 30, 90, 720, 480)
        start = time.monotonic()
        if mode in IMAGE_END:
            begin, end = IMAGE_END[mode]

            def done(d):
                at = d.find(begin)
                return at >= 0 and d.find(end, at) >= 0 and (mode != "sixel" or d.rfind(end) > at)

            data, _ = run.read(2.0, 5.0, until=done)
            resize_ms = (time.monotonic() - start) * 1000 if done(data) else float("nan")
        else:
            data, t = run.read(0.3, 5.0)
            resize_ms = t * 1000 if data else float("nan")
        return {"first": len(first), "move": moves[len(moves) // 2],
                "clock": len(clock) / idle_s, "resize": resize_ms}
    finally:
        run.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("reference", nargs="?")
    ap.add_argument("--idle", type=float, default=5.0)
    args = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    demo = os.path.abspath(os.path.join(here, "..", "examples", "demo.dat"))
    programs = [("this", os.path.abspath(os.path.join(args.build, "menu")))]
    if args.reference:
        programs.append(("reference", os.path.abspath(os.path.join(args.reference, "menu"))))
    for _, p in programs:
        if not os.access(p, os.X_OK):
            print("terminal_pixels_bench: no program at %s" % p, file=sys.stderr)
            return 2
    print("%-6s %-9s %9s %9s %11s %10s" % ("mode", "program", "first B", "move B", "clock B/s",
                                            "resize ms"))
    for mode in ("off", "sixel", "kitty"):
        results = {name: measure(p, demo, mode, args.idle) for name, p in programs}
        for name, r in results.items():
            print("%-6s %-9s %9d %9d %11.0f %10.1f" % (mode if name == "this" else "", name,
                                                       r["first"], r["move"], r["clock"],
                                                       r["resize"]))
        if len(results) == 2:
            a, b = results["this"], results["reference"]
            ratio = lambda k: a[k] / b[k] if b[k] else float("nan")
            print("%-6s %-9s %9.2f %9.2f %11.2f %10.2f" % ("", "ratio", ratio("first"),
                                                           ratio("move"), ratio("clock"),
                                                           ratio("resize")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
