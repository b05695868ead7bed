#!/usr/bin/env bash
# Build the game's libraries for 64-bit Windows with mingw-w64 into PREFIX:
# SDL2, zlib, libpng, AdPlug's Nuked OPL3, GoogleTest and GoogleMock, all as
# static archives, from Debian's own sources.
#
#   cross/windows/build_deps.sh PREFIX
#
# PREFIX gets include/, lib/, lib/pkgconfig/ and lib/cmake/; hand it to
# cross/windows/toolchain.cmake as VX_DEPS_PREFIX. Each library leaves a
# stamp in PREFIX/stamps and is not built again while its stamp is there;
# a PREFIX named after cross/windows/deps_version.sh changes whenever these
# scripts do.
#
# Environment:
#   VX_JOBS          parallel jobs (default: nproc)
#   VX_DEPS_SOURCES  where Debian sources are unpacked and kept; may be
#                    shared between prefixes (default: PREFIX/src, removed
#                    once everything is built)
#   VX_DEPS_VERBOSE  1 to show build output instead of only logging it
#   VX_ZLIB_FROM_SOURCE  1 to build zlib from Debian's source even where
#                    libz-mingw-w64-dev is installed
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cross=$(cd "$here/.." && pwd)
toolchain=$here/toolchain.cmake
triple=x86_64-w64-mingw32
mingw_root=/usr/$triple

mkdir -p "$1"
prefix=$(cd "$1" && pwd)
stamps=$prefix/stamps
logs=$prefix/logs
build_root=$prefix/build
sources=${VX_DEPS_SOURCES:-$prefix/src}
jobs=${VX_JOBS:-$(nproc)}

deps=(zlib sdl2 libpng adplug googletest)

missing=()
for dep in "${deps[@]}"; do
    [[ -f $stamps/$dep ]] || missing+=("$dep")
done
if [[ ${#missing[@]} -eq 0 ]]; then
    echo "build_deps: all of ${deps[*]} already built in $prefix"
    exit 0
fi
mkdir -p "$stamps" "$logs" "$build_root" "$sources"

# Timed commands with their output in the step's log, and the Debian
# packages the build needs.
source "$cross/deps_steps.sh"

ensure_packages \
    "/usr/bin/$triple-gcc-posix:gcc-mingw-w64-x86-64-posix" \
    "/usr/bin/$triple-g++-posix:g++-mingw-w64-x86-64-posix" \
    "/usr/bin/$triple-windres:binutils-mingw-w64-x86-64" \
    "/usr/bin/cmake:cmake" \
    "/usr/bin/pkg-config:pkgconf" \
    "/usr/bin/dpkg-source:dpkg-dev" \
    "/usr/src/googletest/CMakeLists.txt:googletest"
# Debian's mingw zlib saves building one; without it zlib comes from source.
if [[ $(id -u) -eq 0 && ${VX_ZLIB_FROM_SOURCE:-0} != 1 ]]; then
    ensure_packages "$mingw_root/lib/libz.a:libz-mingw-w64-dev" || true
fi

if command -v ninja >/dev/null; then
    generator=(-G Ninja)
else
    generator=(-G "Unix Makefiles")
fi
cc=$triple-gcc-posix
ar=$triple-ar
ranlib=$triple-ranlib
cflags=(-O2 -g0)

cmake_configure() {
    local src=$1 bin=$2
    shift 2
    rm -rf "$bin"
    run cmake -S "$src" -B "$bin" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DVX_DEPS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_BUILD_TYPE=Release \
        "$@"
}

build_zlib() {
    begin zlib
    local version
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    if [[ ${VX_ZLIB_FROM_SOURCE:-0} != 1 && -f $mingw_root/lib/libz.a &&
        -f $mingw_root/include/zlib.h ]]; then
        # Debian's libz-mingw-w64-dev, copied so that the prefix stands alone.
        version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$mingw_root/include/zlib.h")
        run cp "$mingw_root/include/zlib.h" "$mingw_root/include/zconf.h" "$prefix/include/"
        run cp "$mingw_root/lib/libz.a" "$prefix/lib/"
    else
        # Debian's tarball lacks win32/zlib1.rc, which zlib's own build wants
        # for the DLL; the static library is just its C files.
        fetch zlib
        local src=$sources/zlib bin=$build_root/zlib
        version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
        rm -rf "$bin"
        mkdir -p "$bin"
        local objs=() f
        for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite \
            infback inffast inflate inftrees trees uncompr zutil; do
            run "$cc" "${cflags[@]}" -D_LARGEFILE64_SOURCE=1 -I"$src" -c "$src/$f.c" -o "$bin/$f.o"
            objs+=("$bin/$f.o")
        done
        rm -f "$prefix/lib/libz.a"
        run "$ar" rcs "$prefix/lib/libz.a" "${objs[@]}"
        run cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
    fi
    cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $version
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
    finish zlib "$version"
}

build_sdl2() {
    begin sdl2
    fetch libsdl2
    local src=$sources/libsdl2 bin=$build_root/sdl2
    cmake_configure "$src" "$bin" \
        -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_DIRECTX=ON -DSDL_RENDER_D3D=ON -DSDL_WASAPI=ON -DSDL_XINPUT=ON \
        -DSDL_CCACHE=OFF
    cmake_build_install "$bin"

    # SDL's own sdl2.pc for mingw renames main to SDL_main in every file
    # compiled with its flags and links SDL2main and -mwindows into every
    # program. The game defines its own main and is a console program, so
    # keep SDL's main out; a file that includes SDL.h and defines main gets
    # SDL_MAIN_HANDLED from here so that SDL.h leaves main alone. Libs names
    # every system library, for plain --libs and for --static alike.
    local pc=$prefix/lib/pkgconfig/sdl2.pc private version
    private=$(sed -n 's/^Libs[.a-z]*://p' "$pc" | tr ' ' '\n' |
        grep -E '^-l' | grep -vE '^-l(SDL2|SDL2main|mingw32)$' | awk '!seen[$0]++' | tr '\n' ' ')
    version=$(sed -n 's/^Version: *//p' "$pc")
    cat >"$pc" <<EOF
prefix=$prefix
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: sdl2
Description: Simple DirectMedia Layer, static library for Windows
Version: $version
Requires:
Conflicts:
Libs: -L\${libdir} -lSDL2 ${private}
Libs.private:
Cflags: -I\${includedir} -I\${includedir}/SDL2 -DSDL_MAIN_HANDLED
EOF
    # Debian's sdl2-config looks for the static library in the host's
    # multiarch folder; the .pc file above is the one to use.
    rm -f "$prefix/bin/sdl2-config"
    finish sdl2 "$(cat "$sources/libsdl2.version")"
}

build_libpng() {
    begin libpng
    fetch libpng1.6
    local src=$sources/libpng1.6 bin=$build_root/libpng
    cmake_configure "$src" "$bin" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_BUILD_ZLIB=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF
    cmake_build_install "$bin"
    finish libpng "$(cat "$sources/libpng1.6.version")"
}

build_adplug() {
    begin adplug
    fetch adplug
    install_nukedopl "$prefix" "$build_root/adplug" "${cflags[@]}"
    finish adplug "$(cat "$sources/adplug.version")"
}

build_googletest() {
    begin googletest
    local src=/usr/src/googletest bin=$build_root/googletest version
    version=$(dpkg-query -W -f '${Version}' googletest 2>/dev/null || echo unknown)
    cmake_configure "$src" "$bin" \
        -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF \
        -Dgtest_disable_pthreads=OFF -Dgtest_build_tests=OFF -Dgmock_build_tests=OFF
    cmake_build_install "$bin"
    finish googletest "$version"
}

total_start=$(now)
echo "build_deps: building ${missing[*]} into $prefix with $jobs jobs"
for dep in "${missing[@]}"; do
    "build_$dep"
done
rmdir "$build_root" 2>/dev/null || true
# A complete prefix is never rebuilt, so sources of its own are dead weight.
if [[ -z ${VX_DEPS_SOURCES:-} ]]; then
    rm -rf "${sources:?}"
fi
echo "build_deps: finished in $(elapsed "$total_start")"
