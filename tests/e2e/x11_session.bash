# Shared set-up of the end-to-end scripts that run under Xvfb, sourced by each
# of them after setting build: skips (exit 77) when a tool is missing, runs
# the script again under xvfb-run, and gives a work directory removed at exit
# (with the program of pid ended), and failure counting. The sourcing script
# sets E2E_TOOLS (the commands it needs) and E2E_PACKAGES (what to install).

for tool in $E2E_TOOLS; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (apt-get install $E2E_PACKAGES)"
        exit 77
    fi
done

# In a sanitizer build: the display libraries SDL loads and unloads (libX11,
# libdbus) keep a few allocations to the end, which LeakSanitizer reports
# without a name to suppress them by; our own leaks are caught by the
# in-process window tests under SDL's dummy driver.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if [ -z "${X11_E2E_INSIDE:-}" ]; then
    X11_E2E_INSIDE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
