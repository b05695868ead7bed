#!/usr/bin/env bash
# Sets up, builds and runs the game or its tests on Debian 12.
#   ./build.sh play   build the game and start it in its game folder
#   ./build.sh test   build everything with the sanitizers and run all tests
#   ./build.sh update-recordings   replay tests/recordings and take their
#                     frames as the expected hashes (after a meant change)
#   ./build.sh update-golden   take the key screens of those replays as the
#                     golden pictures of tests/golden (after a meant change)
#   ./build.sh bench  build the benchmarks optimised, run them (the game's
#                     window under Xvfb among them) and print the figures
#                     beside their comparisons (extra arguments go to the
#                     benchmark program, e.g. --benchmark_filter=present)
#   ./build.sh package  build the Debian package vx_VERSION_ARCH.deb here and
#                     check it with lintian
#   ./build.sh tidy   run clang-tidy (.clang-tidy) over the game's sources; a
#                     finding fails it (the test command runs it too)
#   ./build.sh windows  cross-compile the game for 64-bit Windows and write
#                     vx-VERSION-windows-x64.zip here (the test command
#                     builds it too and runs its tests under Wine)
#   ./build.sh web [serve]  build the game's web page into build-web/site
#                     (WebAssembly, emscripten), and with serve, serve it on
#                     http://127.0.0.1:8035/
# Installs the Debian packages it needs (as root, or through sudo); safe to
# run again. VX_JOBS sets the number of parallel jobs (default: nproc).
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libsdl2-dev libadplug-dev console-setup-linux zlib1g-dev libpng-dev
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev)
# xfonts-base: the X core fonts that SDL's message box draws with; openbox: a
# window manager for the focus tests. The checkers of the installed desktop
# entry, metainfo and manual page: desktop-file-utils, appstream, man-db with
# groff-base. file: for the test that packs the Debian package (see below).
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils xfonts-base openbox
    sox clang libclang-rt-14-dev desktop-file-utils appstream man-db groff-base file clang-format clang-tidy)
# The Debian package: dpkg-dev's dpkg-shlibdeps declares the libraries the
# executables link, CPack finds the executables with file, lintian checks it.
package_packages=(dpkg-dev file lintian)
# The Windows build: Debian's mingw-w64 compilers, zlib built for them,
# dpkg-source to unpack the other libraries' Debian sources, GoogleTest's
# sources, and Wine to run the tests.
windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev googletest wine64)
# The web build: Debian's emscripten (with its Node.js), dpkg-source and
# GoogleTest's sources as for Windows; and Debian's Chromium for the page's
# test, which npm's playwright-core drives.
web_packages=(emscripten python3 dpkg-dev googletest)
web_test_packages=(chromium)

install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Parallel build and test jobs: VX_JOBS, or one for each processor.
jobs=${VX_JOBS:-$(nproc)}

# clang-tidy over the game's own sources, from a compile database of clang;
# any finding fails.
run_tidy() {
    CC=clang CXX=clang++ cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug -DVX_TESTS=OFF -DVX_BENCH=OFF \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    run-clang-tidy -p build-tidy -j "$jobs" -quiet \
        "^$PWD/(common|host|combat|mission_prep|command_center|casualty|launcher)/"
}

# The build machine's tools that make the game's data (fonts, sounds,
# icon), for the trees of other systems.
build_host_tools() {
    cmake -S . -B build-host-tools -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=OFF
    cmake --build build-host-tools -j"$jobs" --target fontgen make_sounds make_icon
}

# The Windows tree in build-windows, with its tests or not (ON, OFF): the
# build machine's tools, the libraries from Debian's sources (built once into a cache outside the clone), then the
# game and its zip.
build_windows() {
    local started=$SECONDS
    build_host_tools
    local prefix
    prefix="${XDG_CACHE_HOME:-$HOME/.cache}/vx/deps/windows-x64-$(cross/windows/deps_version.sh)"
    cross/windows/build_deps.sh "$prefix"
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cross/windows/toolchain.cmake -DVX_DEPS_PREFIX="$prefix" \
        -DVX_HOST_TOOLS="$PWD/build-host-tools/tools" -DCMAKE_BUILD_TYPE=Release -DVX_BENCH=OFF -DVX_WERROR=ON \
        -DVX_TESTS="$1"
    cmake --build build-windows -j"$jobs" --target all windows_zip
    echo "Windows build: $((SECONDS - started)) s"
}

# The Windows tree's tests under Wine, with Wine's state in the build tree.
# Wine's services are started first with their output sent elsewhere, so
# that they do not hold ctest's output open.
test_windows() {
    local started=$SECONDS
    export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 </dev/null || :
    /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null || :
    ctest --test-dir build-windows -j"$jobs" --output-on-failure
    wineserver -k >/dev/null 2>&1 || :
    echo "Windows tests under Wine: $((SECONDS - started)) s"
}

# The web tree in build-web (WebAssembly, emscripten), with its tests or
# not (ON, OFF): the build machine's tools, the libraries
# from Debian's sources (without their threaded builds), then the page in
# build-web/site, and the runner and the core tests for Node.js.
build_web() {
    local started=$SECONDS
    build_host_tools
    local prefix
    prefix="${XDG_CACHE_HOME:-$HOME/.cache}/vx/deps/web-$(cross/web/deps_version.sh)"
    VX_WEB_PTHREADS=0 cross/web/build_deps.sh "$prefix"
    cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cross/web/toolchain.cmake -DVX_DEPS_PREFIX="$prefix" \
        -DVX_HOST_TOOLS="$PWD/build-host-tools/tools" -DCMAKE_BUILD_TYPE=Release -DVX_BENCH=OFF -DVX_WERROR=ON \
        -DVX_TESTS="$1"
    cmake --build build-web -j"$jobs"
    echo "Web build: $((SECONDS - started)) s"
}

# The web tree's tests under Node.js: the core tests and the four
# recordings, replayed in WebAssembly.
test_web() {
    local started=$SECONDS
    # playwright-core at the version of its lock file, beside the test; the
    # registry's certificate checked against the system's store too.
    (cd build-web/browser &&
        NODE_EXTRA_CA_CERTS=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt} \
            npm ci --no-audit --no-fund --loglevel=error)
    ctest --test-dir build-web -j"$jobs" --output-on-failure
    echo "Web tests under Node.js: $((SECONDS - started)) s"
}

case "${1:-}" in
play)
    install_packages "${packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=OFF
    cmake --build build -j"$jobs"
    # The build keeps the settings, pilots and campaign progress already in
    # the game folder; options after "play" go to VT_M (see VT_M --help).
    shift
    # The files named to the host options are the caller's, not the game
    # folder's: a relative name is taken from where build.sh was started.
    args=()
    names_file=0
    for a in "$@"; do
        [ "$names_file" -eq 1 ] && [[ $a != /* && $a != - ]] && a="$caller/$a"
        case "$a" in --script | --out | --record | --frame-hashes | --config | --replay | --check | --export) names_file=1 ;; *) names_file=0 ;; esac
        args+=("$a")
    done
    cd build/game
    echo "Game folder: $PWD"
    exec ./VT_M "${args[@]}"
    ;;
test)
    install_packages "${packages[@]}" "${test_packages[@]}" "${windows_packages[@]}" "${web_packages[@]}" \
        "${web_test_packages[@]}"
    # npm comes with a Node.js of its own; else Debian's.
    command -v npm >/dev/null || install_packages npm
    # The sources stand as .clang-format writes them.
    find common host combat mission_prep command_center casualty launcher tools tests bench fuzz cross \
        \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
    # One window test runs the Windows build's game under Wine (built below).
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_WERROR=ON -DVX_TESTS=ON -DVX_BENCH=ON \
        -DVX_WINDOWS_GAME_DIR="$PWD/build-windows/game"
    cmake --build build-test -j"$jobs"
    run_tidy
    # The file readers under libFuzzer (clang): each target replays its seeds,
    # then fuzzes for a bounded time.
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_FUZZ=ON \
        -DVX_TESTS=OFF -DVX_BENCH=OFF
    cmake --build build-fuzz -j"$jobs" --target fuzz_targets game_data
    fuzz/run_fuzzers.sh build-fuzz "${VX_FUZZ_SECONDS:-20}"
    build_windows ON
    test_windows
    build_web ON
    test_web
    # All tests last, so their summary closes the run; they take the
    # sanitizers' options from their CTest properties (tests/test_groups.cmake.in).
    ctest --test-dir build-test -j"$jobs" --output-on-failure
    ;;
update-recordings | update-golden)
    install_packages "${packages[@]}" "${test_packages[@]}"
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_WERROR=ON -DVX_TESTS=ON -DVX_BENCH=ON
    cmake --build build-test -j"$jobs" --target vx_tests
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
    if [ "$1" = update-recordings ]; then
        VX_UPDATE_RECORDINGS=1 build-test/tests/vx_tests --gtest_filter='Sessions/Recordings.*'
    else
        VX_UPDATE_GOLDEN=1 build-test/tests/vx_tests --gtest_filter='GoldenPictures.*'
    fi
    ;;
bench)
    install_packages "${packages[@]}" "${test_packages[@]}"
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVX_SANITIZE=OFF -DVX_TESTS=OFF -DVX_BENCH=ON
    cmake --build build-bench -j"$jobs"
    shift
    exec build-bench/bench/vx_bench --benchmark_repetitions=5 "$@"
    ;;
tidy)
    install_packages "${packages[@]}" clang clang-tidy
    run_tidy
    ;;
package)
    install_packages "${packages[@]}" "${package_packages[@]}"
    # Debian's build flags, with every hardening option.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
    cmake --build build-package -j"$jobs"
    rm -f build-package/vx_*.deb
    cpack --config build-package/CPackConfig.cmake -B build-package
    deb=$(cd build-package && echo vx_*.deb)
    # No error and no warning: one that does not apply would be overridden in
    # the package, with its reason.
    lintian --fail-on error,warning "build-package/$deb"
    mv -f "build-package/$deb" .
    echo "Package: $PWD/$deb"
    ;;
windows)
    install_packages "${packages[@]}" "${windows_packages[@]}"
    build_windows OFF
    zip=$(cd build-windows && echo vx-*-windows-x64.zip)
    cp -f "build-windows/$zip" .
    echo "Windows zip: $PWD/$zip"
    ;;
web)
    install_packages "${packages[@]}" "${web_packages[@]}"
    build_web OFF
    echo "Site: $PWD/build-web/site"
    if [ "${2:-}" = serve ]; then
        echo "Serving the game on http://127.0.0.1:8035/ (Ctrl+C stops)"
        exec python3 -m http.server 8035 --bind 127.0.0.1 --directory build-web/site
    fi
    ;;
*)
    echo "usage: $0 play | test | update-recordings | update-golden | bench | package | tidy | windows | web [serve]" >&2
    exit 2
    ;;
esac
