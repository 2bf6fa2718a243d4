#!/usr/bin/env bash
# Developer entry point: installs what is missing, builds, runs the demo or the tests.
#   ./dev.sh run       install, build the two programs, start the demo menu
#   ./dev.sh test      install, build, run every test
#   ./dev.sh sanitize  the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./dev.sh fuzz [s [seed]]    build the fuzzers with clang and run each for s seconds (default 20)
#   ./dev.sh random [s [seed]]  random definitions and key scripts under the sanitizers for s seconds
#                               (default 90); a seed repeats the same cases, as CI does
#   ./dev.sh shuffle [seed]     the unit test programs again, each whole in one process, in
#                               shuffled order three times (order dependence and flakes show)
#   ./dev.sh bench     build and run the benchmarks
#   ./dev.sh deb       build the Debian packages (build-deb/menu-shell_VERSION_ARCH.deb and
#                      menu-shell-window_VERSION_ARCH.deb)
#   JOBS=n sets the parallel build jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")"

# What each target needs: the programs alone, then what tests, fuzzing and packaging add.
RUN_PACKAGES=(build-essential cmake pkg-config libncurses-dev libvterm-dev libsdl2-dev libpng-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux less scdoc man-db bash-completion
               git python3 desktop-file-utils
               xvfb xdotool x11-apps x11-utils xterm xfonts-base imagemagick)
FUZZ_PACKAGES=(clang libclang-rt-dev)
DEB_PACKAGES=(scdoc dpkg-dev file lintian)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# Developer builds: tests on, warnings are errors, the programs carry their C++ runtime.
DEV_OPTIONS=(-DMENU_WERROR=ON -DMENU_STATIC_RUNTIME=ON)

install_missing() { # install_missing package...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

build() { # build <dir> [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

case "${1:-run}" in
run)
    # Only the two programs: a first run needs no test packages and no test builds.
    install_missing "${RUN_PACKAGES[@]}"
    cmake -S . -B build "${DEV_OPTIONS[@]}" >/dev/null
    cmake --build build -j "$JOBS" --target menu sedit
    exec ./build/menu "${@:2}"
    ;;
test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build "${DEV_OPTIONS[@]}" -DMENU_TESTS=ON
    ctest --test-dir build --output-on-failure -j "$JOBS"
    ;;
sanitize)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build-asan "${DEV_OPTIONS[@]}" -DMENU_TESTS=ON -DCMAKE_BUILD_TYPE=Debug -DMENU_SANITIZE=ON -DMENU_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$JOBS"
    ;;
fuzz)
    install_missing "${RUN_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    secs=${2:-20}
    cmake -S . -B build-fuzz -DMENU_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMENU_FUZZ=ON \
        -DMENU_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    targets=()
    for src in fuzz/*.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
    cmake --build build-fuzz -j "$JOBS" --target "${targets[@]}"
    failed=()
    for f in build-fuzz/fuzz_*; do
        [ -x "$f" ] || continue
        name=$(basename "$f")
        corpus="build-fuzz/corpus/$name"
        mkdir -p "$corpus" build-fuzz/findings
        seeds="fuzz/seeds/${name#fuzz_}"
        [ -d "$seeds" ] || seeds=""
        echo "== $name for ${secs}s"
        # Every target runs; any finding (crash, sanitizer report, leak, hang) fails the whole.
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            "$f" -max_total_time="$secs" ${3:+-seed="$3"} -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
            -artifact_prefix="build-fuzz/findings/$name-" "$corpus" $seeds || failed+=("$name")
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "fuzz: findings in ${failed[*]} (inputs in build-fuzz/findings/)" >&2
        exit 1
    fi
    ;;
random)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" python3
    cmake -S . -B build-asan "${DEV_OPTIONS[@]}" -DMENU_TESTS=ON -DCMAKE_BUILD_TYPE=Debug -DMENU_SANITIZE=ON \
        -DMENU_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$JOBS" --target menu
    python3 fuzz/random_runs.py --build build-asan --seconds "${2:-90}" --jobs 2 ${3:+--seed "$3"}
    ;;
shuffle)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build "${DEV_OPTIONS[@]}" -DMENU_TESTS=ON
    failed=()
    for t in build/test_*; do
        [ -f "$t" ] && [ -x "$t" ] || continue
        echo "== $(basename "$t") shuffled, 3 times${2:+, seed $2}"
        # A whole program in one process takes seconds: ten minutes is a hang.
        MENU_BINARY_DIR="$PWD/build" timeout 600 "$t" --gtest_shuffle --gtest_repeat=3 --gtest_brief=1 \
            ${2:+--gtest_random_seed="$2"} || failed+=("$(basename "$t")")
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "shuffle: failures in ${failed[*]}" >&2
        exit 1
    fi
    ;;
bench)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build build "${DEV_OPTIONS[@]}" -DMENU_TESTS=ON -DMENU_BENCH=ON
    for b in build/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
deb)
    # A distribution build: the shared C++ runtime, no -Werror, Debian's hardening flags.
    install_missing "${RUN_PACKAGES[@]}" "${DEB_PACKAGES[@]}"
    rm -rf build-deb
    DEB_BUILD_MAINT_OPTIONS=hardening=+all
    export DEB_BUILD_MAINT_OPTIONS
    CFLAGS=$(dpkg-buildflags --get CFLAGS) CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS) \
        LDFLAGS=$(dpkg-buildflags --get LDFLAGS) CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS) \
        cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DMENU_DEB=ON -DMENU_TESTS=OFF \
        -DMENU_WERROR=OFF -DMENU_STATIC_RUNTIME=OFF >/dev/null
    cmake --build build-deb -j "$JOBS"
    (cd build-deb && cpack -G DEB >/dev/null)
    ls build-deb/*.deb
    ;;
*)
    sed -n '2,14p' "$0"
    exit 2
    ;;
esac
