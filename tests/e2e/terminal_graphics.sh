#!/usr/bin/env bash
# End-to-end test of graphics mode (-g) in a terminal: in an 80x25 tmux pane
# every text cell reads as its text, the frames drawn as pixel rectangles
# come out as box-drawing characters, keys and the exit code work, and the
# pane's title stays as it was.
#
# Usage: terminal_graphics.sh BUILD_DIR   (the program is BUILD_DIR/menu)
set -u

build=${1:?usage: terminal_graphics.sh BUILD_DIR}
menu=$(cd "$build" && pwd)/menu
E2E_NAME=tgraphics
E2E_PANE=run
. "$(dirname "$0")/tmux_session.bash"

# The menu both terminal scripts show: text, frames drawn as pixels, a box.
cp "$(dirname "$0")/graphics_menu.dat" "$work/test.dat"

tm new-session -d -s run -x 80 -y 25 -c "$work" \
    "env -u DISPLAY -u WAYLAND_DISPLAY $menu -g -f $work/test.dat; echo EXIT=\$?; sleep 60"
title_before=$(tm display -p -t run '#{pane_title}')
wait_for "Frames drawn as pixels"
# The pixel query sends no APC string into tmux, which would take it as the
# pane's title: the title is what it was, during the run and after it.
sleep 0.5
title_during=$(tm display -p -t run '#{pane_title}')
[ "$title_during" = "$title_before" ] || fail "the pane title became '$title_during'"
screen=$(screen_text)
for text in "Second item" "Graphics" "┌" "┐" "└" "┘" "─" "│"; do
    grep -qF -- "$text" <<<"$screen" || fail "the screen lacks '$text'"
done
grep -q "graphics mode is not available" <<<"$screen" && fail "graphics mode fell back to text"
tm send-keys -t run Down
sleep 0.3
tm send-keys -t run Enter
wait_for "EXIT=2" || screen_text | sed 's/^/    | /'
title_after=$(tm display -p -t run '#{pane_title}')
[ "$title_after" = "$title_before" ] || fail "the pane title after the run is '$title_after'"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "terminal_graphics: all passed"
