# Shared set-up of the tmux benchmarks, sourced by each of them: a private
# tmux server and a work directory, both removed at exit. The sourcing script
# sets BENCH_NAME (a word for the server's socket).

work=$(mktemp -d)
socket="${BENCH_NAME}_$$_${RANDOM}"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n' \
    >"$work/tmux.conf"
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@" 2>/dev/null; }
