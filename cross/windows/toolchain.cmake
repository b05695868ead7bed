# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix thread model, which std::thread and std::mutex need).
#
#   cmake -S . -B build-windows \
#         -DCMAKE_TOOLCHAIN_FILE=cross/windows/toolchain.cmake \
#         -DVX_DEPS_PREFIX=<prefix made by cross/windows/build_deps.sh>
#
# Everything links statically, so the programs need no DLL beyond the ones
# Windows itself ships. Tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VX_MINGW_TRIPLE}-windres)

# The prefix holding the libraries built for this target. try_compile
# projects read this file again without the cache, so pass it on to them.
if(NOT VX_DEPS_PREFIX AND DEFINED ENV{VX_DEPS_PREFIX})
  set(VX_DEPS_PREFIX "$ENV{VX_DEPS_PREFIX}")
endif()
set(VX_DEPS_PREFIX "${VX_DEPS_PREFIX}" CACHE PATH
    "Install prefix of the Windows libraries (cross/windows/build_deps.sh)")
if(NOT VX_DEPS_PREFIX)
  message(FATAL_ERROR "Set VX_DEPS_PREFIX to the prefix that cross/windows/build_deps.sh filled")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VX_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${VX_DEPS_PREFIX}" /usr/${VX_MINGW_TRIPLE})
# Build tools come from the host; everything linked comes from the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread go into each executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# pkg-config sees only the target's .pc files, and always answers for
# static linking: the imported targets of pkg_check_modules use plain
# --libs, which would leave out each library's own dependencies.
set(ENV{PKG_CONFIG_LIBDIR} "${VX_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# The .pc files name absolute paths inside the prefix already.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN "--static" CACHE STRING "Arguments to supply to pkg-config")

# Only static archives are in the prefix; make FindZLIB (and FindPNG, which
# uses it) skip the import library of the mingw zlib DLL too.
set(ZLIB_USE_STATIC_LIBS ON)

# Debian's wine64 package runs 64-bit programs with this loader; the
# /usr/bin/wine script picks it too, but first prints a hint about the
# missing 32-bit wine on stderr.
find_program(VX_WINE64 NAMES wine64
             PATHS /usr/lib/wine /usr/lib64/wine /usr/bin NO_DEFAULT_PATH)
find_program(VX_WINE64 NAMES wine64 wine)
if(VX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VX_WINE64}")
endif()
