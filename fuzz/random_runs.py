#!/usr/bin/env python3
"""Random whole-program runs under the sanitizers.

Builds random definition files from the grammar of the definition language
(menus, items, decorations, scripts, set lines with arithmetic and patterns,
conditions, labels, includes, the odd malformed line) and random key scripts
for the headless presenter (keys, waits and mouse steps), and runs the menu
program of a sanitizer build on them (some cases in graphics mode, -g) with
a timeout.

A run fails when a sanitizer reports anything, when the program dies of a
signal, or when it is still running at the timeout. Ending with exit code 124
is no failure: that is the headless presenter ending a run whose definition
keeps waiting for keys after the key script and its Esc keys ran out. The
generator writes no loop that runs without waiting for a key (gotos jump
forward, a loop reads a key on every turn, an onkey item's script reads the
key it is handed, and the invocations that run at once, a menu's runscript
word and a script's runscript and runmenu, only call blocks ranked after the
caller, so they never come back round to it), so a timeout is a hang of the
program, not of the definition.

Every case has its own seed, derived from the run's seed; failing cases are
kept (definition files, keys, command, output and a replay script).

    fuzz/random_runs.py --build build-asan --seconds 120 [--seed N] [--jobs 2]
    fuzz/random_runs.py --build build-asan --case SEED     (one case again)
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import FIRST_COMPLETED, ThreadPoolExecutor, wait

COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white", "gray",
           "ltblue", "ltgreen", "ltcyan", "ltred", "ltmagenta", "yellow", "btwhite", "bl", "yel",
           "nocolour"]
BORDERS = ["double", "single", "none", "shadow", "blank"]
HOTKEYS = ["F1", "F2", "F5", "F9", "F10", "ESC", "SP", "UP", "DN", "LL", "RT", "F0", "lt"]
NAMED_KEYS = ["Enter", "Esc", "Tab", "Backspace", "Space", "Up", "Down", "Left", "Right", "Home",
              "End", "PgUp", "PgDn", "Ins", "Del"] + ["F%d" % i for i in range(1, 13)]
MODIFIED_KEYS = ["Shift-Tab", "Ctrl-C", "Ctrl-D", "Ctrl-J", "Alt-X", "Alt-1", "Ctrl-F1",
                 "Shift-F3", "Alt-F4"]
SAFE_COMMANDS = ["true", "false", "exit 3", "echo hello", "printf 'a\\nb'", "echo ${n}",
                 "echo ${s}:q", "ls > /dev/null", "exit ${n}"]
PATTERN_PARTS = ["a", "b", "*", "?", "[0-9]", "[a-z]", "[!ab]", "[*ab]", "[*[0-9]]", "\\d", "\\a",
                 "\\w", "!x", "!*", "^", "$", "%HOME%", "\\x41", "\\t", "[", "]", "\\*"]
CONDITIONS = ["isless", "isequal", "isgreater", "issame", "inrange", "isdir", "isfile", "isdev",
              "iskey"]
FORMATS = ['"%d"', '"n=%5d"', '"%s"', '"%-10s|"', '"%x"', '"%ld"', '"%p"', '"%n"', '"%s%s"',
           '"100%%"', '"%*d"']


class Case:
    """One random definition and key script, drawn from one seed."""

    def __init__(self, seed):
        self.r = random.Random(seed)
        self.menus = ["m%d" % i for i in range(self.r.randint(1, 4))]
        self.scripts = ["s%d" % i for i in range(self.r.randint(0, 4))]
        self.vars = ["n", "s", "l", "p", "a", "h", "errorlevel", "reply", "time", "cwd", "x"]
        # Blocks in a random rank; what runs at once (without a key) only calls
        # later ranks. A recursive script ends at the nesting limit, but a few
        # of them calling each other make work without end.
        ranked = self.menus + self.scripts
        self.r.shuffle(ranked)
        self.rank = {name: i for i, name in enumerate(ranked)}
        self.rank["keyreader"] = -1
        self.caller = "keyreader"

    def later(self, names):
        """The blocks of names that the current block may call at once."""
        return [n for n in names if self.rank[n] > self.rank[self.caller]]

    # ---- small pieces -----------------------------------------------------------------------

    def pick(self, seq):
        return self.r.choice(seq)

    def chance(self, p):
        return self.r.random() < p

    def number(self):
        r = self.r.random()
        if r < 0.6:
            return str(self.r.randint(-3, 30))
        if r < 0.8:
            return self.pick(["0", "-1", "-2", "32767", "32768", "-32768", "65535", "99999",
                              "1Fh", "0FFFFh", "2147483647", "4294967296"])
        return str(self.r.randint(-40000, 40000))

    def coordinate(self):
        """One number of an at or dims pair: the grammar reads digits into 16
        bits (wrapping) with an optional minus, so anything from -65535 to
        65535 is read; most stay near the screen, some lie wholly off it."""
        r = self.r.random()
        if r < 0.6:
            return self.r.randint(-3, 81)
        if r < 0.85:
            return self.r.randint(-200, 300)
        return self.r.randint(-65535, 65535)

    def pair(self):
        if self.chance(0.1):
            return self.pick(["32000,32000", "-32000,-32000", "0,0", "-1,-1", "25,80",
                              "100,200", "1", ",5", "3,", "2,90", "2,-20", "32767,32767",
                              "-32768,-32768", "65535,65535", "99999,99999"])
        if self.chance(0.7):
            return "%d,%d" % (self.r.randint(-3, 26), self.r.randint(-3, 81))
        return "%d,%d" % (self.coordinate(), self.coordinate())

    def word(self):
        r = self.r.random()
        if r < 0.5:
            return self.pick(["Alpha", "&Beta", "x", "Hello there", "&&", "a&b", "", "1", "42"])
        if r < 0.8:
            return "".join(self.pick("abcXYZ &;|$%{}'\"-") for _ in range(self.r.randint(0, 12)))
        return "w" * self.r.randint(60, 300)

    def quoted(self, text):
        return '"%s"' % text.replace('"', "")

    def ref(self):
        v = self.pick(self.vars)
        form = self.r.randint(0, 6)
        mods = "".join(self.pick([":e", ":h", ":r", ":q", ":3", ":0", ":E"])
                       for _ in range(self.r.randint(0, 2)))
        return ["${%s}%s" % (v, mods), "%%%s%%" % v, "$%s" % v, "{$%s}" % v, "'$%s'" % v,
                "$$", "${%s" % v][form]

    def pattern(self):
        if self.chance(0.05):
            return "a" * self.r.randint(500, 530) + self.pick(["q", "*", ""])
        return "".join(self.pick(PATTERN_PARTS) for _ in range(self.r.randint(1, 8)))

    # ---- set statements ---------------------------------------------------------------------

    def set_statement(self):
        v = self.pick(self.vars)
        r = self.r.randint(0, 11)
        if r == 0:
            return "%s type %s %s" % (v, self.pick(["int", "long", "ptr", "str"]), self.number())
        if r == 1:
            return "%s type int type hex %s" % (v, self.pick(["ff", "-1", "1234", "zz"]))
        if r == 2:
            t = self.pick(["int", "long", "str", "ptr", "int type hex"])
            vals = " ".join(self.number() for _ in range(self.r.randint(0, 5)))
            return "%s type %s array %s %s" % (v, t, self.number(), vals)
        if r == 3:
            return "%s array %s" % (v, self.number())
        if r == 4:
            return "%s [%s] %s" % (v, self.number(), self.number())
        if r == 5:
            ops = " ".join("%s %s" % (self.pick(["+", "-", "*", "/", "%", "&", "|", "^", "<",
                                                 ">"]), self.pick([self.number(), self.ref()]))
                           for _ in range(self.r.randint(1, 4)))
            return "%s type int %s %s" % (v, self.number(), ops)
        if r == 6:
            return "%s ${%s} - %s" % (v, v, self.pattern())
        if r == 7:
            return "%s %s + %s" % (v, self.quoted(self.word()), self.ref())
        if r == 8:
            return "%s &%s" % (v, self.pick(self.vars))
        if r == 9:
            return "%s *%s" % (v, self.pick(self.vars))
        if r == 10:
            return "%s %s" % (v, self.pick(["now", "here", self.ref(), self.quoted(self.word())]))
        return "%s type long %s %s" % (v, self.number(), self.pick(["", "+ 1", "* -1", "/ 0"]))

    # ---- scripts ----------------------------------------------------------------------------

    def condition(self):
        c = self.pick(CONDITIONS)
        args = {
            "isless": lambda: "%s %s" % (self.ref(), self.number()),
            "isequal": lambda: "%s %s" % (self.ref(), self.number()),
            "isgreater": lambda: "%s %s" % (self.number(), self.ref()),
            "issame": lambda: "%s %s" % (self.ref(), self.quoted(self.word())),
            "inrange": lambda: "%s %s" % (self.pick(["a", "Z", "5", self.ref()]),
                                          self.pick(["[a-z]", "[0-9]", "[z-a]", "", "[a"])),
            "isdir": lambda: self.pick(["D:\\", "D:\\SUB", "C:\\TMP", "A:\\", "Q:\\X"]),
            "isfile": lambda: self.pick(["D:\\MAIN.DAT", "D:\\NONE.TXT", "D:\\CFG.INI", "NUL"]),
            "isdev": lambda: self.pick(["NUL", "CON", "D:\\NUL", "PRN", "X"]),
            "iskey": lambda: "",
        }[c]()
        return ("not " if self.chance(0.3) else "") + c + " " + args

    def script_command(self, labels):
        r = self.r.randint(0, 22)
        if r <= 5:
            return "set " + self.set_statement()
        if r == 6:
            return "getchar %s %s" % (self.pick(self.vars),
                                      " ".join(self.r.sample(["letter", "lowercase", "uppercase",
                                                              "number"], self.r.randint(0, 2))))
        if r == 7:
            words = ["uppercase", "lowercase", "wordonly", "allownull", "numberonly", "hexnumonly",
                     "decnumonly", "intvaltype", "lngvaltype", "strvaltype", "ptrvaltype",
                     "grabit"]
            return "getstring %s length %s %s" % (self.pick(self.vars), self.number(),
                                                  " ".join(self.r.sample(words, 2)))
        if r == 8:
            return "display %s at %s dims %s using %s" % (self.pick(self.vars), self.pair(),
                                                          self.pair(), self.pick(FORMATS))
        if r == 9:
            return "execute %s %s" % (self.pick(["-o", "-e", "-eo", ""]),
                                      self.pick(["true", "false", "echo hi there", "nosuchprog",
                                                 "sh -c exit", "printf %s ${s}"]))
        if r == 10:
            return "mkdir %s" % self.pick(["D:\\SUB", "D:\\SUB\\DEEP", "D:\\" + "X" * 20, "Q:\\N"])
        if r == 11:
            return "sedit %s %s D:\\ CFG.INI %s %s %s" % (
                self.pick(["-w", "-wq", "-n", ""]), self.pick(["-I", "-C", "-B"]),
                self.pick(["boot", "386enh", ""]), self.pick(["files=", "device=+emm", "path"]),
                self.pick(["30", "C:\\DOS", '"a b"', "r", "c"]))
        if r == 12:
            reg = " ".join("%s %s" % (self.pick(["ax", "bx", "cx", "dx", "si", "di", "ds", "es"]),
                                      self.number()) for _ in range(self.r.randint(0, 3)))
            return "interrupt %s %s return ax %s" % (
                self.pick(["10h", "16h", "1Ah", "33h", "2Fh", "99h"]), reg, self.pick(self.vars))
        if r == 13:
            return self.pick(["inp %s %s" % (self.pick(["70h", "71h", "201h", "60h"]),
                                             self.pick(self.vars)),
                              "outp %s %s" % (self.pick(["70h", "80h", "378h"]), self.number())])
        if r == 14:
            return self.pick(["trim", "unset"]) + " " + self.pick(self.vars)
        if r == 15 and labels:
            return "goto " + self.pick(labels + ["nolabel"])  # forward: the labels still ahead
        if r == 16 and self.later(self.scripts):
            return "runscript %s %s" % (self.pick(self.later(self.scripts)), self.pick(self.vars))
        if r == 17:
            return "runmenu " + self.pick(self.later(self.menus) + ["nomenu"])
        if r == 18:
            return "return " + self.pick([self.number(), self.ref()])
        if r == 19:
            return "breakpoint"
        if r == 20:
            return "set %s set %s" % (self.set_statement(), self.set_statement())
        return "if %s %s" % (self.condition(), self.pick(["then", "return 2", "set n 1", "goto"]))

    def script_block(self, name):
        lines = ["script " + name]
        count = self.r.randint(1, 14)
        # Labels are placed in advance; a goto only jumps forward to them, so a
        # script never loops without input.
        label_at = {self.r.randint(0, count): "l%d" % i for i in range(self.r.randint(0, 3))}
        depth = 0
        for i in range(count + 1):
            if i in label_at:
                lines.append(self.pick([":", ": "]) + label_at[i])
            ahead = [label_at[j] for j in label_at if j > i]
            if self.chance(0.12):
                lines.append("if %s then" % self.condition())
                depth += 1
            elif depth and self.chance(0.2):
                lines.append(self.pick(["else", "endif"]))
                depth -= 1
            elif i < count:
                lines.append(self.script_command(ahead))
        if self.chance(0.1):
            # A loop, but one that waits for a key on every turn.
            lines += [":again", "getchar k", "if issame ${k} q return 1", "goto again"]
        lines += ["endif"] * depth
        return lines

    # ---- menus ------------------------------------------------------------------------------

    def colour_words(self):
        words = []
        if self.chance(0.4):
            words.append("background " + self.pick(COLOURS))
        if self.chance(0.4):
            words.append("textcolor " + self.pick(COLOURS))
        return words

    def menu_header(self, name):
        w = ["menu", name]
        if self.chance(0.6):
            w.append("name " + self.quoted(self.word()))
        if self.chance(0.6):
            w.append("at " + self.pair())
        if self.chance(0.6):
            w.append("dims " + self.pair())
        if self.chance(0.5):
            w.append("border " + " ".join(self.r.sample(BORDERS, self.r.randint(1, 3))))
        w += self.colour_words()
        if self.chance(0.2):
            w.append("hotkey %s %s" % (self.pick(HOTKEYS), self.pick(self.menus)))
        for flag in ["noescape", "flushkeys", "nosave"]:
            if self.chance(0.1):
                w.append(flag)
        if self.chance(0.1):
            w.append("match " + self.quoted(self.word()))
        return " ".join(w)

    def item_line(self):
        w = ["item", self.quoted(self.word())]
        if self.chance(0.4):
            w.append("at " + self.pair())
        action = self.r.randint(0, 4)
        if action == 0:
            w.append("execute " + self.quoted(self.pick(SAFE_COMMANDS)))
        elif action == 1:
            w.append("menu " + self.pick(self.menus + ["nomenu"]))
        elif action == 2 and self.scripts:
            w.append("script " + self.pick(self.scripts + ["noscript"]))
        if self.chance(0.4):
            w.append("return " + self.pick(["0", "1", "5", "errorlevel", "n", "-1", "1Fh"]))
        if self.chance(0.1):
            w.append("hotkey %s %s" % (self.pick(HOTKEYS), self.pick(self.menus)))
        for flag in ["everytime", "autonext"]:
            if self.chance(0.07):
                w.append(flag)
        if self.chance(0.07):
            # An onkey item whose action leaves the key is run again while the
            # key waits, an endless loop of the definition: its script reads
            # it (and no using word takes the action's place).
            w = [x for x in w if not x.startswith(("execute", "menu", "script", "using"))]
            w += ["onkey", "script keyreader"]
        if self.chance(0.2):
            w.append(self.pick(["dims", "length"]) + " " + self.pair())
        if self.chance(0.1) and "onkey" not in w:
            w.append("using " + self.pick(FORMATS))
        return " ".join(w + self.colour_words())

    def menu_body_line(self):
        r = self.r.randint(0, 12)
        if r <= 4:
            return self.item_line()
        if r == 5:
            return " ".join(["box", "at " + self.pair(), "dims " + self.pair(),
                             "border " + self.pick(BORDERS)] + self.colour_words())
        if r == 6:
            return " ".join(["text", self.quoted(self.word()), "at " + self.pair()] +
                            (["dims " + self.pair()] if self.chance(0.3) else []) +
                            self.colour_words())
        if r == 7:
            return " ".join(["display", self.pick(self.vars), "at " + self.pair(),
                             "using " + self.pick(FORMATS)] + self.colour_words())
        if r == 8:
            return "separator " + self.pick(["", "=-", "-", "*", "=" * 90])
        if r == 9:
            return "set " + self.set_statement()
        if r == 10 and self.later(self.scripts):
            return "runscript " + self.pick(self.later(self.scripts))
        if r == 11:
            return self.junk_line()
        return self.item_line()

    def menu_block(self, name):
        return [self.menu_header(name)] + [self.menu_body_line()
                                           for _ in range(self.r.randint(0, 12))]

    def junk_line(self):
        r = self.r.randint(0, 4)
        if r == 0:
            return "".join(chr(self.r.randint(32, 126)) for _ in range(self.r.randint(1, 40)))
        if r == 1:
            return "\t# a comment after a tab"
        if r == 2:
            return '"unclosed quote and   spaces'
        if r == 3:
            return "unknown word here"
        return "   MENU   " + self.pick(self.menus) + "   "

    # ---- files and keys ---------------------------------------------------------------------

    def definition_files(self):
        main = ["# random definition"]
        main += ["set " + self.set_statement() for _ in range(self.r.randint(0, 5))]
        include = [] if self.chance(0.3) else None
        if include is not None:
            main.append("include D:\\INC.DAT")
        if self.chance(0.1):
            main.append("include D:\\MISSING.DAT")
        blocks = [("menu", m) for m in self.menus] + [("script", s) for s in self.scripts]
        blocks.append(("keyreader", "keyreader"))
        self.r.shuffle(blocks)
        # The first menu comes first, so the program opens it.
        blocks.sort(key=lambda b: b != ("menu", self.menus[0]))
        for kind, name in blocks:
            self.caller = name
            if kind == "keyreader":
                lines = ["script keyreader", "getchar k"] + [self.script_command([])
                                                            for _ in range(self.r.randint(0, 3))]
            elif kind == "menu":
                lines = self.menu_block(name)
            else:
                lines = self.script_block(name)
            (include if include is not None and self.chance(0.25) and name != self.menus[0]
             else main).extend(lines)
        files = {"MAIN.DAT": main}
        if include is not None:
            files["INC.DAT"] = include
        files["CFG.INI"] = ["[boot]", "files=20", "device=C:\\DOS\\EMM386.EXE", "[386enh]",
                            "path=C:\\DOS"]
        return files

    def keys(self):
        steps = []
        for _ in range(self.r.randint(0, 40)):
            r = self.r.randint(0, 12)
            if r <= 3:
                steps.append("{%s}" % self.pick(NAMED_KEYS))
            elif r == 4:
                steps.append("{%s}" % self.pick(MODIFIED_KEYS))
            elif r == 5:
                steps.append("{%s*%d}" % (self.pick(["Down", "Up", "Tab", "Enter"]),
                                          self.r.randint(1, 8)))
            elif r == 6:
                steps.append(self.pick(["{wait}", "{wait %d}" % self.r.randint(0, 2000)]))
            elif r == 7:
                steps.append("{key %04X}" % self.r.randint(0, 0xFFFF))
            elif r <= 9:
                cell = "%d,%d" % (self.r.randint(0, 24), self.r.randint(0, 79))
                steps.append("{%s %s}" % (self.pick(["Move", "Click", "RClick", "Press"]), cell))
            elif r == 10:
                steps.append("{Release}")
            else:
                steps.append("".join(self.pick("abcqyn019 xQ@!{") for _ in range(
                    self.r.randint(1, 4))).replace("{", "{{"))
        return "".join(steps)

    def options(self):
        opts = []
        if self.chance(0.2):
            opts.append("-d")
        if self.chance(0.3):
            opts.append("-g")
        opts += ["-f", "MAIN.DAT"]
        if self.chance(0.2):
            opts.append(self.pick(self.menus + ["nomenu"]))
        return opts

    def environment(self):
        return {
            "MENU_HEADLESS_KEYS": self.keys(),
            "MENU_HEADLESS_ESC_LIMIT": str(self.r.randint(2, 40)),
            "MENU_HEADLESS_MOUSE": str(self.r.randint(0, 3)),
        }


SANITIZER_MARKS = ["ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL"]


def run_case(program, case_seed, timeout, keep_dir):
    """Runs one case; gives (case_seed, verdict or None, details)."""
    case = Case(case_seed)
    files = case.definition_files()
    env_extra = case.environment()
    options = case.options()
    work = tempfile.mkdtemp(prefix="rr")
    try:
        for name, lines in files.items():
            with open(os.path.join(work, name), "w", encoding="latin-1") as f:
                f.write("\n".join(lines) + "\n")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("MENU_") and k != "COMSPEC"}
        env.update(env_extra)
        env["MENU_DRIVE_D"] = work
        env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0"
        env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
        command = [program] + options
        started = time.monotonic()
        try:
            proc = subprocess.run(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=timeout, start_new_session=True)
            code, err = proc.returncode, proc.stderr.decode("latin-1")
            verdict = None
            # Only the report itself counts: a definition may end with any exit code.
            if any(mark in err for mark in SANITIZER_MARKS):
                verdict = "sanitizer report"
            elif code < 0:
                verdict = "killed by signal %d" % -code
        except subprocess.TimeoutExpired as e:
            code, err = None, (e.stderr or b"").decode("latin-1")
            verdict = "hang (no end after %ds)" % timeout
        elapsed = time.monotonic() - started
        if verdict is not None:
            keep(keep_dir, case_seed, work, command, env_extra, verdict, err)
        return case_seed, verdict, code, elapsed
    finally:
        shutil.rmtree(work, ignore_errors=True)


def keep(keep_dir, case_seed, work, command, env_extra, verdict, err):
    dest = os.path.join(keep_dir, "case-%d" % case_seed)
    shutil.rmtree(dest, ignore_errors=True)
    shutil.copytree(work, dest)
    with open(os.path.join(dest, "stderr.txt"), "w", encoding="latin-1") as f:
        f.write(err)
    with open(os.path.join(dest, "verdict.txt"), "w") as f:
        f.write(verdict + "\n")
    with open(os.path.join(dest, "replay.sh"), "w") as f:
        f.write("#!/bin/sh\n# %s\ncd \"$(dirname \"$0\")\"\n" % verdict)
        for k, v in sorted(env_extra.items()):
            f.write("export %s='%s'\n" % (k, v.replace("'", "'\\''")))
        f.write('export MENU_DRIVE_D="$PWD"\n')
        # MENU_PROGRAM runs another build of the program on the same case.
        f.write('exec "${MENU_PROGRAM:-%s}" %s\n' % (command[0],
                                                     " ".join("'%s'" % c for c in command[1:])))
    os.chmod(os.path.join(dest, "replay.sh"), 0o755)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default="build-asan", help="sanitizer build directory")
    ap.add_argument("--seconds", type=float, default=60, help="time to keep starting runs")
    ap.add_argument("--runs", type=int, default=0, help="stop after this many runs (0: no limit)")
    ap.add_argument("--seed", type=int, default=None, help="seed of the whole run")
    ap.add_argument("--case", type=int, default=None, help="run the case with this seed only")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=30, help="seconds one run may take")
    ap.add_argument("--keep", default=None, help="where failing cases are kept")
    args = ap.parse_args()

    program = os.path.abspath(os.path.join(args.build, "menu"))
    if not os.access(program, os.X_OK):
        print("random_runs: no program at %s" % program, file=sys.stderr)
        return 2
    keep_dir = os.path.abspath(args.keep or os.path.join(args.build, "random-failures"))
    os.makedirs(keep_dir, exist_ok=True)

    if args.case is not None:
        seeds = iter([args.case])
        print("random_runs: case %d" % args.case)
    else:
        seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
        print("random_runs: seed %d (again: --seed %d)" % (seed, seed), flush=True)
        master = random.Random(seed)
        seeds = (master.randrange(1 << 31) for _ in iter(int, 1))

    deadline = time.monotonic() + args.seconds
    runs = failures = exhausted = 0
    slowest = 0.0
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        pending = set()
        while True:
            while (len(pending) < args.jobs and time.monotonic() < deadline and
                   (args.runs == 0 or runs + len(pending) < args.runs)):
                s = next(seeds, None)
                if s is None:
                    break
                pending.add(pool.submit(run_case, program, s, args.timeout, keep_dir))
            if not pending:
                break
            finished, pending = wait(pending, return_when=FIRST_COMPLETED)
            for done in finished:
                case_seed, verdict, code, elapsed = done.result()
                runs += 1
                slowest = max(slowest, elapsed)
                if code == 124:
                    exhausted += 1
                if verdict:
                    failures += 1
                    print("random_runs: FAIL case %d: %s (kept in %s/case-%d)" %
                          (case_seed, verdict, keep_dir, case_seed), flush=True)
    print("random_runs: %d runs, %d failing, %d ended by key exhaustion (124), slowest %.1fs" %
          (runs, failures, exhausted, slowest))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
