#!/usr/bin/env bash
# Builds the Debian package with ./dev.sh deb and inspects it: its contents,
# its control fields, lintian (an error fails). As root on a machine where no
# other package called menu is installed, it also installs the package with
# dpkg -i, runs the installed programs, and removes and purges it again,
# checking that nothing is left behind.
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
version=$(sed -n 's/^project(menu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(ls build-deb/menu_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package build-deb/menu_${version}_*.deb"; exit 1; }
echo "== $deb"

# Contents.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/menu /usr/bin/sedit /etc/menu/menu.dat /usr/share/man/man1/menu.1.gz \
         /usr/share/man/man5/menu.dat.5.gz /usr/share/doc/menu/copyright \
         /usr/share/doc/menu/changelog.gz /usr/share/doc/menu/examples/demo.dat \
         /usr/share/bash-completion/completions/menu /usr/share/bash-completion/completions/sedit; do
    grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done
grep -v -e '^/usr/' -e '^/etc/menu/' -e '^/etc/$' -e '^/$' <<<"$contents" | grep . &&
    fail "the package holds files outside /usr and /etc/menu"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null | grep -qx /etc/menu/menu.dat ||
    fail "/etc/menu/menu.dat is not a conffile"
for field in Maintainer Description Section Depends; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the control file has no $field"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libvterm <<<"$depends" || fail "Depends does not name libvterm: $depends"
grep -q 'libstdc++6' <<<"$depends" || fail "the package does not use the shared C++ runtime: $depends"

# lintian: errors fail, warnings are shown.
if command -v lintian >/dev/null; then
    lintian --fail-on error --allow-root "$deb" || fail "lintian reports errors"
else
    fail "lintian is not installed"
fi

# Install, use and remove it for real (root only, and never over a package of that name).
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root"
elif dpkg-query -W -f='${Status}' menu 2>/dev/null | grep -q installed; then
    echo "SKIP: a package called menu is installed already"
else
    dpkg -i "$deb" >/dev/null || fail "dpkg -i"
    out=$(/usr/bin/menu --version 2>&1)
    [ "$out" = "menu $version" ] || fail "installed menu --version gave '$out'"
    if /usr/bin/menu --help 2>/dev/null | grep -q -- --check; then
        /usr/bin/menu --check /etc/menu/menu.dat || fail "menu --check /etc/menu/menu.dat"
    fi
    work=$(mktemp -d)
    (cd "$work" && MENU_HEADLESS_KEYS='{Esc}' MENU_HEADLESS_DUMP=$work/screen.txt \
        /usr/bin/menu -f /etc/menu/menu.dat) || fail "the installed demo did not run"
    grep -q "Main menu" "$work/screen.txt" 2>/dev/null || fail "the installed demo showed no main menu"
    rm -rf "$work"
    man -w menu >/dev/null 2>&1 || fail "man does not find menu(1)"
    dpkg -r menu >/dev/null || fail "dpkg -r"
    [ -e /usr/bin/menu ] && fail "/usr/bin/menu is left after dpkg -r"
    [ -e /etc/menu/menu.dat ] || fail "dpkg -r removed the conffile (only purge should)"
    dpkg --purge menu >/dev/null || fail "dpkg --purge"
    [ -e /etc/menu ] && fail "/etc/menu is left after purge"
    [ -e /usr/share/doc/menu ] && fail "/usr/share/doc/menu is left after purge"
fi

if [ $failures -gt 0 ]; then
    echo "$failures check(s) of the package failed"
    exit 1
fi
echo "package OK: $deb"
