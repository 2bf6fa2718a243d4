# Shared set-up of the end-to-end scripts, sourced by each of them: a private
# tmux server, a work directory removed at exit, failure counting and a wait
# for text on the pane. The sourcing script sets E2E_NAME (a word for the
# server's socket) and E2E_PANE (the session whose pane it reads).

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 0
fi

work=$(mktemp -d)
socket="${E2E_NAME}_e2e_$$_${RANDOM}"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'CONF'
set -g status off
set -g default-terminal tmux-256color
set -g escape-time 0
CONF

tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@" 2>/dev/null; }
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
screen_text() { tm capture-pane -p -t "$E2E_PANE"; }

# Waits until the pane shows the text (fixed string), up to 20 s.
wait_for() {
    local i
    for i in $(seq 1 400); do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.05
    done
    fail "timed out waiting for: $1"
    screen_text | sed 's/^/    | /'
    return 1
}

# Succeeds as soon as the command does, trying for up to 10 s: under load the
# program may take a moment to draw what a key asked for.
eventually() {
    local i
    for i in $(seq 1 200); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# Waits until the pane has stayed the same for 0.3 s (up to 20 s).
settle() {
    local i last now same=0
    last=$(screen_text)
    for i in $(seq 1 400); do
        sleep 0.05
        now=$(screen_text)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ $same -ge 6 ] && return 0
        else
            same=0
            last=$now
        fi
    done
    return 1
}
