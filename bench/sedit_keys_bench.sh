#!/usr/bin/env bash
# Benchmark of sedit's long options on a large INI file (2000 sections of 120
# keys, about 10 MB): --get of a key in the middle section, --set of the last
# key of the last section, --set of a new key there, --del of a key, and
# --get on the same keys in a configparser file (.cfg), each timed against a
# reference in the same run:
# - a reference build of sedit (another commit's build directory), when given;
# - `cat FILE > /dev/null` (reading the file once) and `cp FILE COPY` + sync of
#   the copy (writing it once), always.
# Runs alternate between the builds, so that both see the same machine state;
# times are medians of RUNS runs (default 21) in milliseconds, and the peak
# RSS of each command is set against the file's size.
#
#   bench/sedit_keys_bench.sh [BUILD_DIR [REFERENCE_BUILD_DIR [RUNS]]]
#
# BUILD_DIR holds the sedit executable (default: build/ next to bench/). For
# the figures of an older commit, build it in a directory of its own
# (git worktree add DIR COMMIT; cmake -S DIR -B DIR/build; cmake --build
# DIR/build --target sedit) and pass DIR/build as REFERENCE_BUILD_DIR. A case
# that the reference cannot run (a kind it lacks) shows "-" for it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
reference=""
[ -n "${2:-}" ] && reference=$(cd "$2" && pwd)/sedit
runs=${3:-21}
[ -x "$build/sedit" ] || { echo "no sedit executable in $build" >&2; exit 2; }
[ -z "$reference" ] || [ -x "$reference" ] || { echo "no sedit executable at $reference" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$build/sedit" "$reference" "$runs" "$work" <<'PY'
import os, shutil, statistics, subprocess, sys, time

sedit, reference, runs, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
SECTIONS, KEYS = 2000, 120


def generate(path, separator):
    with open(path, "w") as out:
        out.write("; synthetic test file\n")
        for s in range(SECTIONS):
            out.write("[section%d]\n" % s)
            for k in range(KEYS):
                out.write("key%d%svalue_%d_%d_abcdefghijklmnopqrstu\n" % (k, separator, s, k))
            out.write("\n")


ini = os.path.join(work, "base.ini")
cfg = os.path.join(work, "base.cfg")
generate(ini, " = ")
generate(cfg, ": ")
size_kb = os.path.getsize(ini) / 1024
middle, last = "section%d" % (SECTIONS // 2), "section%d" % (SECTIONS - 1)
edit_ini, edit_cfg = os.path.join(work, "edit.ini"), os.path.join(work, "edit.cfg")


def run(argv, fresh):
    """One timed run: (milliseconds, exit status)."""
    if fresh:
        shutil.copyfile(*fresh)
        os.sync()
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    os.close(devnull)
    return elapsed, os.waitstatus_to_exitcode(status)


def peak_kb(argv, fresh):
    """The peak RSS of one run, as /usr/bin/time reports it (a child's own
    rusage would carry this process's high-water mark across the exec)."""
    if fresh:
        shutil.copyfile(*fresh)
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    return int(done.stderr.strip().splitlines()[-1])


CAT = shutil.which("cat")
CP_SYNC = [shutil.which("sh"), "-c", 'cp "$0" "$0.copy" && sync "$0.copy"']
# name, arguments after the program, the file copied fresh before each run
CASES = [
    ("--get middle key", ["--get", ini, middle, "key60"], None),
    ("--set last key", ["--set", edit_ini, last, "key%d" % (KEYS - 1), "NEW"], (ini, edit_ini)),
    ("--set new key", ["--set", edit_ini, last, "added", "NEW"], (ini, edit_ini)),
    ("--del middle key", ["--del", edit_ini, middle, "key60"], (ini, edit_ini)),
    ("--get middle key (.cfg)", ["--get", cfg, middle, "key60"], None),
    ("--set last key (.cfg)", ["--set", edit_cfg, last, "key%d" % (KEYS - 1), "NEW"], (cfg, edit_cfg)),
]
REFERENCES = [("cat FILE", [CAT, ini], None), ("cp FILE + sync", CP_SYNC + [ini], None)]

programs = [("new", sedit)] + ([("reference", reference)] if reference else [])
times, peaks, failed = {}, {}, set()
for _ in range(runs):
    for name, args, fresh in CASES:
        for who, program in programs:
            ms, code = run([program] + args, fresh)
            if code != 0:
                failed.add((name, who))
            times.setdefault((name, who), []).append(ms)
    for name, argv, _ in REFERENCES:
        ms, _ = run(argv, None)
        times.setdefault(name, []).append(ms)
for name, args, fresh in CASES:
    for who, program in programs:
        peaks[(name, who)] = peak_kb([program] + args, fresh)

med = {key: statistics.median(v) for key, v in times.items()}
cat, cp = med["cat FILE"], med["cp FILE + sync"]
print("\nfile: %d sections x %d keys, %.1f MB; medians of %d runs (ms)\n"
      % (SECTIONS, KEYS, size_kb / 1024, runs))
print("%-26s %8s %9s %9s %8s %8s" % ("command", "new", "reference", "new/ref", "vs cat", "vs cp"))
for name, _, _ in CASES:
    new = med[(name, "new")]
    ref = med.get((name, "reference")) if (name, "reference") not in failed else None
    print("%-26s %8.2f %9s %9s %8.2f %8.2f" % (
        name, new, "%.2f" % ref if ref else "-", "%.2f" % (new / ref) if ref else "-",
        new / cat, new / cp))
for name, _, _ in REFERENCES:
    print("%-26s %8.2f" % (name, med[name]))
print("\npeak RSS (KB) against the file's %d KB" % size_kb)
print("%-26s %8s %9s %9s %9s" % ("command", "new", "reference", "new/file", "ref/file"))
for name, _, _ in CASES:
    new, ref = peaks[(name, "new")], peaks.get((name, "reference"))
    known = ref and (name, "reference") not in failed
    print("%-26s %8d %9s %9.2f %9s" % (name, new, ref if known else "-", new / size_kb,
                                         "%.2f" % (ref / size_kb) if known else "-"))
if any(who == "new" for _, who in failed):
    print("\nfailed: " + ", ".join(n for n, who in sorted(failed) if who == "new"), file=sys.stderr)
    sys.exit(1)
PY
