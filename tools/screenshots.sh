#!/usr/bin/env bash
# Pictures of the demo for the docs, made by the headless presenter: each
# key script's final screen as a PNG in docs/images/, in text mode and, where
# graphics mode is available, in graphics mode (the -g option).
#
# Usage: tools/screenshots.sh BUILD_DIR   (the program is BUILD_DIR/menu)
set -eu

build=$(cd "${1:?usage: tools/screenshots.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/docs/images
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/demo.dat" "$work/menu.dat"

# shot NAME KEYS [OPTIONS...]: the demo on drive C: of its own, so the
# pictures show no folder of this machine.
shot() {
    local name=$1 keys=$2
    shift 2
    # No Esc after the script: the run ends on the screen the keys lead to.
    (cd "$work" && MENU_DRIVE_C="$work" MENU_HEADLESS_KEYS="$keys" MENU_HEADLESS_ESC_LIMIT=0 \
        MENU_HEADLESS_PNG="$out/$name.png" "$build/menu" -f menu.dat "$@" >/dev/null 2>"$work/err" ||
        true)
    if grep -q "graphics mode is not available" "$work/err"; then
        rm -f "$out/$name.png"
        echo "skipped $name: graphics mode is not available in this build"
        return
    fi
    echo "wrote docs/images/$name.png"
}

shot main-menu ""
shot look-and-feel "{Down}{Enter}"
shot commands "{Enter}"
shot help "{F1}"
shot graphics-main-menu "" -g
shot graphics-help "{F1}" -g
