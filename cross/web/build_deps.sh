#!/usr/bin/env bash
# Build the game's libraries for the web (wasm32-emscripten, with Debian's
# emscripten) into PREFIX: SDL2, zlib, libpng, AdPlug's Nuked OPL3,
# GoogleTest and GoogleMock, all as static archives, from Debian's own
# sources.
#
#   cross/web/build_deps.sh PREFIX
#
# PREFIX gets include/, lib/, lib/pkgconfig/ and lib/cmake/ built without
# threads, for the game itself; PREFIX/pthread gets the same built with
# -pthread, for test programs that start threads. Hand PREFIX to
# cross/web/toolchain.cmake as VX_DEPS_PREFIX (with VX_WEB_PTHREADS=ON for
# the threaded set). Each library leaves a stamp in PREFIX/stamps and is not
# built again while its stamp is there; a PREFIX named after
# cross/web/deps_version.sh changes whenever these scripts do.
#
# Environment:
#   VX_JOBS          parallel jobs (default: nproc)
#   VX_DEPS_SOURCES  where Debian sources are unpacked and kept; may be
#                    shared between prefixes (default: PREFIX/src, removed
#                    once everything is built)
#   VX_DEPS_VERBOSE  1 to show build output instead of only logging it
#   VX_WEB_PTHREADS  0 to leave out the threaded set in PREFIX/pthread
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cross=$(cd "$here/.." && pwd)
toolchain=$here/toolchain.cmake

mkdir -p "$1"
prefix=$(cd "$1" && pwd)
stamps=$prefix/stamps
logs=$prefix/logs
build_root=$prefix/build
sources=${VX_DEPS_SOURCES:-$prefix/src}
jobs=${VX_JOBS:-$(nproc)}

deps=(zlib sdl2 libpng adplug googletest)
flavours=(plain)
if [[ ${VX_WEB_PTHREADS:-1} != 0 ]]; then
    flavours+=(pthread)
fi

# A step is a library in a flavour: "zlib" for the plain set, "zlib-pthread"
# for the threaded one.
steps=()
missing=()
for flavour in "${flavours[@]}"; do
    for dep in "${deps[@]}"; do
        step=$dep
        [[ $flavour == plain ]] || step=$dep-$flavour
        steps+=("$step")
        [[ -f $stamps/$step ]] || missing+=("$step")
    done
done
if [[ ${#missing[@]} -eq 0 ]]; then
    echo "build_deps: all of ${steps[*]} already built in $prefix"
    exit 0
fi
mkdir -p "$stamps" "$logs" "$build_root" "$sources"

# Timed commands with their output in the step's log, and the Debian
# packages the build needs.
source "$cross/deps_steps.sh"

# Debian's emscripten brings binaryen, LLVM's wasm-ld and the JavaScript
# parser its optimizer loads (node-acorn); any Node.js runs it.
ensure_packages \
    "/usr/bin/emcc:emscripten" \
    "/usr/bin/wasm-opt:binaryen" \
    "/usr/bin/node:nodejs" \
    "/usr/bin/cmake:cmake" \
    "/usr/bin/pkg-config:pkgconf" \
    "/usr/bin/dpkg-source:dpkg-dev" \
    "/usr/src/googletest/CMakeLists.txt:googletest"

# emcc's JavaScript optimizer, run at every link, requires Debian's acorn
# from /usr/share/nodejs; a Node.js other than Debian's own doesn't look
# there.
if ! node -e "require.resolve('acorn')" >/dev/null 2>&1; then
    for dir in /usr/share/nodejs /usr/lib/nodejs; do
        if [[ -e $dir/acorn ]]; then
            export NODE_PATH=$dir${NODE_PATH:+:$NODE_PATH}
            break
        fi
    done
fi

if command -v ninja >/dev/null; then
    generator=(-G Ninja)
else
    generator=(-G "Unix Makefiles")
fi
cc=emcc
ar=emar
ranlib=emranlib
# The same flags as the toolchain file gives CMake's builds.
base_cflags=(-O2 -g0 -fexceptions)

# Where a flavour installs, and its compiler flags.
flavour_prefix() {
    if [[ $1 == plain ]]; then echo "$prefix"; else echo "$prefix/$1"; fi
}
flavour_cflags() {
    cflags=("${base_cflags[@]}")
    [[ $1 == plain ]] || cflags+=(-pthread)
}

# emcmake would add nothing here but emscripten's toolchain file, which
# cross/web/toolchain.cmake includes, and a Node.js flag that Node.js 20
# refuses.
cmake_configure() {
    local src=$1 bin=$2 flavour=$3 threads=OFF
    shift 3
    [[ $flavour == plain ]] || threads=ON
    rm -rf "$bin"
    run cmake -S "$src" -B "$bin" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DVX_DEPS_PREFIX="$prefix" \
        -DVX_WEB_PTHREADS="$threads" \
        -DCMAKE_INSTALL_PREFIX="$(flavour_prefix "$flavour")" \
        -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_BUILD_TYPE=Release \
        "$@"
}

build_zlib() {
    local step=$1 flavour=$2 dest
    dest=$(flavour_prefix "$flavour")
    begin "$step"
    # zlib's own CMake build wants the shared library too; the static one
    # is just its C files.
    fetch zlib
    local src=$sources/zlib bin=$build_root/$step version objs=() f cflags
    flavour_cflags "$flavour"
    version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
    rm -rf "$bin"
    mkdir -p "$bin" "$dest/include" "$dest/lib/pkgconfig"
    # As zlib's configure does on a Unix: zconf.h itself says that
    # <unistd.h> is there, so z_off_t is off_t (64 bits) for the library
    # and for every program that includes it alike. zlib's files include
    # "zconf.h" from their own folder, so they are built from a copy.
    run cp "$src"/*.c "$src"/*.h "$bin/"
    sed -e 's|^#ifdef HAVE_UNISTD_H .*|#if 1    /* set to #if 1 for emscripten */|' \
        -e 's|^#ifdef HAVE_STDARG_H .*|#if 1    /* set to #if 1 for emscripten */|' \
        "$src/zconf.h" >"$bin/zconf.h"
    if [[ $(grep -c 'set to #if 1 for emscripten' "$bin/zconf.h") -ne 2 ]]; then
        echo "build_deps: zconf.h of zlib $version has no HAVE_UNISTD_H/HAVE_STDARG_H switches" >&2
        exit 1
    fi
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite \
        infback inffast inflate inftrees trees uncompr zutil; do
        run "$cc" "${cflags[@]}" -c "$bin/$f.c" -o "$bin/$f.o"
        objs+=("$bin/$f.o")
    done
    rm -f "$dest/lib/libz.a"
    run "$ar" rcs "$dest/lib/libz.a" "${objs[@]}"
    run cp "$bin/zlib.h" "$bin/zconf.h" "$dest/include/"
    cat >"$dest/lib/pkgconfig/zlib.pc" <<EOF
prefix=$dest
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $version
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
    finish "$step" "$version"
}

build_sdl2() {
    local step=$1 flavour=$2 dest
    dest=$(flavour_prefix "$flavour")
    begin "$step"
    fetch libsdl2
    local src=$sources/libsdl2 bin=$build_root/$step threads=OFF extra=""
    # Without threads SDL runs its timers and audio from the browser's own
    # callbacks, which is what a program that has no threads needs.
    if [[ $flavour != plain ]]; then
        threads=ON
        extra=" -pthread"
    fi
    cmake_configure "$src" "$bin" "$flavour" \
        -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_PTHREADS="$threads" -DSDL_CCACHE=OFF
    cmake_build_install "$bin"

    # emcc puts the headers of its own SDL 1 on every compile's include path
    # unless told -sUSE_SDL=0, and SDL_image.h, SDL_mixer.h or SDL_ttf.h
    # from there would pass for SDL 2 ones. (Its SDL 1 in JavaScript stays
    # linkable whatever USE_SDL says, but this library's own definitions
    # come first; -sUSE_SDL=2 would fetch emscripten's SDL 2 port from the
    # network.) The game defines main itself: SDL_main.h leaves it alone on
    # emscripten, and SDL_MAIN_HANDLED says so for sure.
    local pc=$dest/lib/pkgconfig/sdl2.pc version
    version=$(sed -n 's/^Version: *//p' "$pc")
    cat >"$pc" <<EOF
prefix=$dest
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: sdl2
Description: Simple DirectMedia Layer, static library for emscripten
Version: $version
Requires:
Conflicts:
Libs: -L\${libdir} -lSDL2${extra}
Libs.private:
Cflags: -I\${includedir} -I\${includedir}/SDL2${extra} -sUSE_SDL=0 -DSDL_MAIN_HANDLED
EOF
    # sdl2-config answers for the host, not for this prefix.
    rm -f "$dest/bin/sdl2-config"
    rmdir "$dest/bin" 2>/dev/null || true
    finish "$step" "$(cat "$sources/libsdl2.version")"
}

build_libpng() {
    local step=$1 flavour=$2
    begin "$step"
    fetch libpng1.6
    local src=$sources/libpng1.6 bin=$build_root/$step
    # No SIMD code for wasm: the portable C filters.
    cmake_configure "$src" "$bin" "$flavour" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_BUILD_ZLIB=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF
    cmake_build_install "$bin"
    finish "$step" "$(cat "$sources/libpng1.6.version")"
}

build_adplug() {
    local step=$1 flavour=$2 dest cflags
    dest=$(flavour_prefix "$flavour")
    begin "$step"
    fetch adplug
    flavour_cflags "$flavour"
    install_nukedopl "$dest" "$build_root/$step" "${cflags[@]}"
    finish "$step" "$(cat "$sources/adplug.version")"
}

build_googletest() {
    local step=$1 flavour=$2
    begin "$step"
    local src=/usr/src/googletest bin=$build_root/$step version disable=ON
    version=$(dpkg-query -W -f '${Version}' googletest 2>/dev/null || echo unknown)
    # GoogleTest's own locks only where the program has threads. Its CMake
    # package and .pc files pass GTEST_HAS_PTHREAD=0 or 1 on to every test
    # program: a test built with the other value disagrees with the library
    # about the layout of its mutexes.
    [[ $flavour == plain ]] || disable=OFF
    cmake_configure "$src" "$bin" "$flavour" \
        -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF \
        -Dgtest_disable_pthreads="$disable" -Dgtest_build_tests=OFF -Dgmock_build_tests=OFF
    cmake_build_install "$bin"
    finish "$step" "$version"
}

build_steps() {
    local step dep flavour
    for step in "$@"; do
        dep=${step%%-*}
        flavour=plain
        [[ $step == "$dep" ]] || flavour=${step#*-}
        "build_$dep" "$step" "$flavour"
    done
}

total_start=$(now)
echo "build_deps: building ${missing[*]} into $prefix with $jobs jobs"
echo "build_deps: $(emcc --version | head -n1)"
plain_missing=()
pthread_missing=()
for step in "${missing[@]}"; do
    if [[ $step == *-pthread ]]; then pthread_missing+=("$step"); else plain_missing+=("$step"); fi
done
# Most of the time goes into SDL's configure checks, one emcc compile and
# link after the other, so the two sets build side by side. The threaded
# set's steps are shown once it is done.
side=
if [[ ${#plain_missing[@]} -gt 0 && ${#pthread_missing[@]} -gt 0 &&
    ${VX_DEPS_VERBOSE:-0} != 1 ]]; then
    side_out=$logs/pthread-steps.log
    echo "build_deps: ${pthread_missing[*]} alongside (steps in $side_out)"
    (build_steps "${pthread_missing[@]}") >"$side_out" 2>&1 &
    side=$!
    # Whatever happens to the plain set, the threaded one ends before the
    # script does.
    trap 'if [[ -n $side ]]; then wait "$side" || true; cat "$side_out"; fi' EXIT
    build_steps "${plain_missing[@]}"
    side_status=0
    wait "$side" || side_status=$?
    side=
    trap - EXIT
    cat "$side_out"
    [[ $side_status -eq 0 ]] || exit "$side_status"
else
    build_steps "${missing[@]}"
fi
rmdir "$build_root" 2>/dev/null || true
# A complete prefix is never rebuilt, so sources of its own are dead weight.
if [[ -z ${VX_DEPS_SOURCES:-} ]]; then
    rm -rf "${sources:?}"
fi
echo "build_deps: finished in $(elapsed "$total_start")"
