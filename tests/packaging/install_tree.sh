#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the installed tree as a
# user meets it: every file in place, the programs run from there (version,
# a headless run of the installed demo, sedit's usage), the man pages render
# without warnings, and the bash completions load and complete.
#
# Usage: install_tree.sh BUILD_DIR SOURCE_DIR VERSION
set -u

build=$(cd "${1:?usage: install_tree.sh BUILD_DIR SOURCE_DIR VERSION}" && pwd)
src=$(cd "${2:?}" && pwd)
version=${3:?}
root=$build/install-test
prefix=/usr
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$root"
if ! DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$build/install-test.log" 2>&1; then
    cat "$build/install-test.log"
    echo "FAIL: cmake --install"
    exit 1
fi
usr=$root$prefix
doc=$usr/share/doc/menu-shell

# The tree: programs, man pages (one per docs/man/*.scd), docs, examples, completions.
expected=(bin/menu bin/sedit share/doc/menu-shell/LICENSE share/doc/menu-shell/THIRD-PARTY.md
          share/doc/menu-shell/README.md share/doc/menu-shell/examples/demo.dat
          share/bash-completion/completions/menu share/bash-completion/completions/sedit)
# The window module, where the build has one.
module=$(ls "$usr"/lib*/menu-shell/menu-window.so "$usr"/lib/*/menu-shell/menu-window.so 2>/dev/null | head -1)
[ -e "$build/menu-window.so" ] && [ -z "$module" ] && fail "not installed: the window module"
for page in "$src"/docs/man/*.scd; do
    [ -e "$page" ] || continue
    name=$(basename "$page" .scd)
    expected+=("share/man/man${name##*.}/$name.gz")
done
for md in "$src"/docs/*.md; do
    expected+=("share/doc/menu-shell/docs/$(basename "$md")")
done
for f in "${expected[@]}"; do
    [ -e "$usr/$f" ] || fail "not installed: $prefix/$f"
done
# The relative links of the installed README and guides lead to installed
# files (the man page sources excepted: those are installed as man pages).
for md in "$doc"/README.md "$doc"/docs/*.md; do
    while read -r link; do
        case $link in *://* | mailto:* | *.scd | "") continue ;; esac
        [ -e "$(dirname "$md")/$link" ] || fail "link in ${md#"$doc"/} leads nowhere: $link"
    done < <(grep -o '](\([^)#]*\)' "$md" | sed 's/^](//')
done
if ldd "$usr/bin/menu" "$usr/bin/sedit" 2>&1 | grep -q 'not found'; then
    fail "a shared library of the installed programs is missing"
fi
# The programs link none of SDL2: only the window module does.
ldd "$usr/bin/menu" "$usr/bin/sedit" | grep -qi sdl && fail "an installed program links SDL2"

# The programs run from the installed tree, away from the build and source trees.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
out=$("$usr/bin/menu" --version 2>&1)
rc=$?
[ $rc -eq 0 ] && [ "$out" = "menu $version" ] || fail "menu --version gave '$out' (exit $rc)"

MENU_HEADLESS_KEYS='{Esc}' MENU_HEADLESS_DUMP=$work/screen.txt \
    "$usr/bin/menu" -f "$doc/examples/demo.dat" >"$work/run.log" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "the installed demo ended with exit $rc: $(cat "$work/run.log")"
grep -q "Main menu" "$work/screen.txt" 2>/dev/null || fail "the installed demo showed no main menu"

# The installed program finds the installed module (as seen from its own folder).
# (A menu whose everytime item ends the run at the first idle: exit 7.)
if [ -n "$module" ]; then
    printf 'menu main\nitem "A" return 1\nitem "tick" everytime return 7\n' >"$work/tick.dat"
    MENU_PRESENTER=window SDL_VIDEODRIVER=dummy timeout 20 "$usr/bin/menu" -f "$work/tick.dat" \
        </dev/null >"$work/window.log" 2>&1
    rc=$?
    [ $rc -eq 7 ] || fail "the installed menu in a window gave exit $rc: $(cat "$work/window.log")"
fi

"$usr/bin/sedit" >"$work/sedit.log" 2>&1
rc=$?
[ $rc -eq 255 ] && [ -s "$work/sedit.log" ] || fail "sedit without arguments gave exit $rc, not its usage"

# Man pages: render with man -l, and groff finds nothing to warn about.
if command -v man >/dev/null; then
    for page in "$usr"/share/man/man*/*.gz; do
        [ -e "$page" ] || continue
        text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err")
        rc=$?
        [ $rc -eq 0 ] || fail "man -l $(basename "$page") gave exit $rc"
        [ -s "$work/man.err" ] && fail "man -l $(basename "$page") warns: $(head -3 "$work/man.err")"
        grep -q '^NAME' <<<"$text" || fail "man -l $(basename "$page") has no NAME section"
        grep -q '^SYNOPSIS\|^DESCRIPTION' <<<"$text" || fail "man -l $(basename "$page") has no body"
    done
else
    fail "man is not installed (apt-get install man-db)"
fi

# Completions: each file defines its completion, and completing gives words.
complete_words() { # complete_words FILE WORD... : COMPREPLY for the last word
    bash --norc --noprofile -c '
        source "$1" || exit 1
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        line=$(complete -p "$1") || exit 1
        fn=${line#*-F }
        fn=${fn%% *}
        "$fn" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$@"
}
comp=$usr/share/bash-completion/completions
words=$(complete_words "$comp/menu" menu -)
grep -qx -- -f <<<"$words" || fail "completion of 'menu -' lacks -f: $words"
grep -qx -- --version <<<"$words" || fail "completion of 'menu -' lacks --version"
cp "$doc/examples/demo.dat" "$work/demo.dat"
words=$(complete_words "$comp/menu" menu -f demo.dat "")
grep -qx main <<<"$words" && grep -qx commands <<<"$words" ||
    fail "completion of a menu name after -f demo.dat gave: $words"
words=$(complete_words "$comp/menu" menu -f de)
grep -qx demo.dat <<<"$words" || fail "completion after -f gave: $words"
words=$(complete_words "$comp/sedit" sedit -)
grep -qx -- -I <<<"$words" || fail "completion of 'sedit -' lacks -I: $words"
mkdir "$work/etc" && : >"$work/etc/system.ini"
words=$(complete_words "$comp/sedit" sedit -I etc sys)
grep -qx system.ini <<<"$words" || fail "completion of sedit's file gave: $words"
words=$(complete_words "$comp/sedit" sedit -w -I etc system.ini boot shell explorer.exe "")
grep -qx erase <<<"$words" || fail "completion of sedit's action gave: $words"
words=$(complete_words "$comp/sedit" sedit -C . config.sys files 40 "")
grep -qx disable <<<"$words" || fail "completion of sedit's action (-C) gave: $words"
words=$(complete_words "$comp/sedit" sedit --s)
grep -qx -- --set <<<"$words" || fail "completion of 'sedit --s' gave: $words"
words=$(complete_words "$comp/sedit" sedit --get etc/sys)
grep -qx etc/system.ini <<<"$words" || fail "completion of the file after --get gave: $words"

if [ $failures -gt 0 ]; then
    echo "$failures check(s) of the installed tree failed"
    exit 1
fi
echo "installed tree OK (${#expected[@]} files checked)"
