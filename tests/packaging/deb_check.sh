#!/usr/bin/env bash
# Builds the Debian packages with ./dev.sh deb and inspects them: menu-shell
# (the programs, no SDL2) and menu-shell-window (the window module): their
# contents, their control fields, lintian (an error fails). As root on a
# machine where neither is installed (and nothing else owns /usr/bin/menu),
# it also installs menu-shell alone (the terminal and headless runs work,
# the window gives its "not installed" line), then both (the window opens
# under Xvfb), and removes and purges them again, checking that nothing is
# left behind.
#
# Usage: deb_check.sh [SOURCE_DIR]
set -u

src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cd "$src" || exit 1
./dev.sh deb || { echo "FAIL: ./dev.sh deb"; exit 1; }
version=$(sed -n 's/^project(menu-shell VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(ls build-deb/menu-shell_"$version"_*.deb 2>/dev/null | head -1)
window_deb=$(ls build-deb/menu-shell-window_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package build-deb/menu-shell_${version}_*.deb"; exit 1; }
[ -n "$window_deb" ] || { echo "FAIL: no package build-deb/menu-shell-window_${version}_*.deb"; exit 1; }
echo "== $deb, $window_deb"

contents_of() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }

# menu-shell: the programs, their docs and the system file.
contents=$(contents_of "$deb")
for f in /usr/bin/menu /usr/bin/sedit /etc/menu-shell/menu.dat /usr/share/man/man1/menu.1.gz \
         /usr/share/man/man5/menu.dat.5.gz /usr/share/doc/menu-shell/copyright \
         /usr/share/doc/menu-shell/changelog.gz /usr/share/doc/menu-shell/examples/demo.dat \
         /usr/share/bash-completion/completions/menu /usr/share/bash-completion/completions/sedit; do
    grep -qx -- "$f" <<<"$contents" || fail "menu-shell lacks $f"
done
grep -v -e '^/usr/' -e '^/etc/menu-shell/' -e '^/etc/$' -e '^/$' <<<"$contents" | grep . &&
    fail "menu-shell holds files outside /usr and /etc/menu-shell"
grep -q 'menu-window' <<<"$contents" && fail "menu-shell holds the window module"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null | grep -qx /etc/menu-shell/menu.dat ||
    fail "/etc/menu-shell/menu.dat is not a conffile"

# menu-shell-window: the module and its copyright, nothing else.
window_contents=$(contents_of "$window_deb")
module=$(grep '/menu-shell/menu-window\.so$' <<<"$window_contents")
[[ $module == /usr/lib/*/menu-shell/menu-window.so ]] || fail "menu-shell-window has no module: $module"
for f in /usr/share/doc/menu-shell-window/copyright /usr/share/doc/menu-shell-window/changelog.gz; do
    grep -qx -- "$f" <<<"$window_contents" || fail "menu-shell-window lacks $f"
done
grep -v -e '^/usr/lib/' -e '^/usr/share/doc/menu-shell-window/' -e '^/usr/$' -e '^/usr/share/$' \
    -e '^/usr/share/doc/$' -e '^/$' <<<"$window_contents" | grep . &&
    fail "menu-shell-window holds more than its module and docs"

for d in "$deb" "$window_deb"; do
    for field in Maintainer Description Section Depends; do
        [ -n "$(dpkg-deb -f "$d" "$field")" ] || fail "the control file of $d has no $field"
    done
    # Debian's policy: the shared C++ runtime.
    grep -q 'libstdc++6' <<<"$(dpkg-deb -f "$d" Depends)" ||
        fail "$d does not use the shared C++ runtime: $(dpkg-deb -f "$d" Depends)"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libvterm <<<"$depends" || fail "menu-shell's Depends does not name libvterm: $depends"
grep -qi sdl <<<"$depends" && fail "menu-shell depends on SDL2: $depends"
[ "$(dpkg-deb -f "$deb" Suggests)" = menu-shell-window ] ||
    fail "menu-shell does not suggest menu-shell-window: $(dpkg-deb -f "$deb" Suggests)"
window_depends=$(dpkg-deb -f "$window_deb" Depends)
grep -q 'libsdl2' <<<"$window_depends" || fail "menu-shell-window does not depend on SDL2: $window_depends"
grep -q "menu-shell (= $version)" <<<"$window_depends" ||
    fail "menu-shell-window does not depend on menu-shell $version: $window_depends"

# lintian: errors fail, warnings are shown.
if command -v lintian >/dev/null; then
    lintian --fail-on error --allow-root "$deb" "$window_deb" || fail "lintian reports errors"
else
    fail "lintian is not installed"
fi

# in_terminal COMMAND: runs it on a pseudo-terminal (script(1)) with an Esc
# typed, so a menu shows and closes; the output (screen and standard error)
# is in $work/terminal.out.
in_terminal() {
    printf '\033' | TERM=xterm-256color timeout 20 script -qec "$1" /dev/null >"$work/terminal.out" 2>&1
}
not_installed_line="the window presenter is not installed: install menu-shell-window; using the terminal"

# Install, use and remove them for real (root only, and never over another package).
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the packages needs root"
elif dpkg-query -W -f='${Status}' menu-shell menu-shell-window 2>/dev/null | grep -q installed; then
    echo "SKIP: menu-shell or menu-shell-window is installed already"
elif dpkg -S /usr/bin/menu >/dev/null 2>&1; then
    echo "SKIP: another package owns /usr/bin/menu"
else
    work=$(mktemp -d)
    # menu-shell alone.
    dpkg -i "$deb" >/dev/null || fail "dpkg -i menu-shell"
    out=$(/usr/bin/menu --version 2>&1)
    [ "$out" = "menu $version" ] || fail "installed menu --version gave '$out'"
    /usr/bin/menu --check /etc/menu-shell/menu.dat || fail "menu --check /etc/menu-shell/menu.dat"
    (cd "$work" && MENU_HEADLESS_KEYS='{Esc}' MENU_HEADLESS_DUMP=$work/screen.txt \
        /usr/bin/menu -f /etc/menu-shell/menu.dat) || fail "the installed demo did not run headless"
    grep -q "Main menu" "$work/screen.txt" 2>/dev/null || fail "the installed demo showed no main menu"
    # The system file is the default one (nothing beside the program, no user file).
    (cd "$work" && HOME=$work XDG_CONFIG_HOME= MENU_HEADLESS_KEYS='{Esc}' \
        MENU_HEADLESS_DUMP=$work/default.txt /usr/bin/menu) || fail "the default definition file did not run"
    grep -q "Main menu" "$work/default.txt" 2>/dev/null || fail "/etc/menu-shell/menu.dat is not the default"
    in_terminal "/usr/bin/menu -f /etc/menu-shell/menu.dat" || fail "the installed demo in a terminal failed"
    grep -aq "Main menu" "$work/terminal.out" || fail "the terminal showed no main menu"
    in_terminal "MENU_PRESENTER=window DISPLAY=:0 /usr/bin/menu -f /etc/menu-shell/menu.dat" ||
        fail "the window without its package did not fall back to the terminal"
    grep -aqF "$not_installed_line" "$work/terminal.out" ||
        fail "the window without its package said: $(tr -d '\033' <"$work/terminal.out" | head -c 300)"
    grep -aq "Main menu" "$work/terminal.out" || fail "the fallback terminal showed no main menu"
    libraries=$(ldd /usr/bin/menu | wc -l)
    [ "$libraries" -le 12 ] || fail "the installed menu loads $libraries libraries (ldd)"
    ldd /usr/bin/menu | grep -qi sdl && fail "the installed menu links SDL2"
    echo "ldd /usr/bin/menu: $libraries lines"
    man -w menu >/dev/null 2>&1 || fail "man does not find menu(1)"

    # Both: the window opens (Xvfb; a menu whose everytime item ends the run: exit 7).
    dpkg -i "$window_deb" >/dev/null || fail "dpkg -i menu-shell-window"
    if command -v xvfb-run >/dev/null; then
        printf 'menu main\nitem "A" return 1\nitem "tick" everytime return 7\n' >"$work/tick.dat"
        MENU_PRESENTER=window timeout 60 xvfb-run -a -s "-screen 0 800x600x24" \
            /usr/bin/menu -f "$work/tick.dat" </dev/null >"$work/window.out" 2>&1
        rc=$?
        [ $rc -eq 7 ] || fail "the installed window gave exit $rc: $(head -c 300 "$work/window.out")"
        grep -q . "$work/window.out" && fail "the installed window said: $(head -c 300 "$work/window.out")"
    else
        fail "xvfb-run is not installed (apt-get install xvfb)"
    fi

    dpkg -r menu-shell-window >/dev/null || fail "dpkg -r menu-shell-window"
    [ -e "/usr/share/doc/menu-shell-window" ] && fail "menu-shell-window's docs are left after dpkg -r"
    ls /usr/lib/*/menu-shell/menu-window.so >/dev/null 2>&1 && fail "the module is left after dpkg -r"
    dpkg -r menu-shell >/dev/null || fail "dpkg -r menu-shell"
    [ -e /usr/bin/menu ] && fail "/usr/bin/menu is left after dpkg -r"
    [ -e /etc/menu-shell/menu.dat ] || fail "dpkg -r removed the conffile (only purge should)"
    dpkg --purge menu-shell >/dev/null || fail "dpkg --purge menu-shell"
    [ -e /etc/menu-shell ] && fail "/etc/menu-shell is left after purge"
    [ -e /usr/share/doc/menu-shell ] && fail "/usr/share/doc/menu-shell is left after purge"
    ls -d /usr/lib/*/menu-shell >/dev/null 2>&1 && fail "the module folder is left after purge"
    rm -rf "$work"
fi

if [ $failures -gt 0 ]; then
    echo "$failures check(s) of the packages failed"
    exit 1
fi
echo "packages OK: $deb $window_deb"
