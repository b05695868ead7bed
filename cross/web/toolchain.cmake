# Cross build for the web: WebAssembly and JavaScript from Debian's
# emscripten (emcc), through emscripten's own toolchain file.
#
#   cmake -S . -B build-web \
#         -DCMAKE_TOOLCHAIN_FILE=cross/web/toolchain.cmake \
#         -DVX_DEPS_PREFIX=<prefix made by cross/web/build_deps.sh>
#
# Everything links statically into one .wasm and its .js. Programs run
# under Node.js through CMAKE_CROSSCOMPILING_EMULATOR, so ctest and
# gtest_discover_tests work as on the host.
#
# VX_WEB_PTHREADS=ON builds everything with -pthread against the threaded
# libraries in VX_DEPS_PREFIX/pthread, and runs main() on a thread of its
# own (PROXY_TO_PTHREAD), for test programs that start threads and wait for
# them. Such programs need SharedArrayBuffer, which a browser grants only
# to cross-origin isolated pages; the game itself is built without.

# emscripten's toolchain file, next to emcc: EMSCRIPTEN names its folder,
# else Debian's, else the one em-config reports.
set(VX_EMSCRIPTEN_TOOLCHAIN "")
foreach(dir "$ENV{EMSCRIPTEN}" /usr/share/emscripten /usr/lib/emscripten)
  if(dir AND EXISTS "${dir}/cmake/Modules/Platform/Emscripten.cmake")
    set(VX_EMSCRIPTEN_TOOLCHAIN "${dir}/cmake/Modules/Platform/Emscripten.cmake")
    break()
  endif()
endforeach()
if(NOT VX_EMSCRIPTEN_TOOLCHAIN)
  execute_process(COMMAND em-config EMSCRIPTEN_ROOT
                  OUTPUT_VARIABLE _vx_em_root OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _vx_em_status ERROR_QUIET)
  if(_vx_em_status EQUAL 0 AND EXISTS "${_vx_em_root}/cmake/Modules/Platform/Emscripten.cmake")
    set(VX_EMSCRIPTEN_TOOLCHAIN "${_vx_em_root}/cmake/Modules/Platform/Emscripten.cmake")
  else()
    message(FATAL_ERROR "emscripten's Emscripten.cmake not found: install Debian's emscripten or set EMSCRIPTEN")
  endif()
endif()

# The prefix holding the libraries built for this target. try_compile
# projects read this file again without the cache, so pass it on to them.
if(NOT VX_DEPS_PREFIX AND DEFINED ENV{VX_DEPS_PREFIX})
  set(VX_DEPS_PREFIX "$ENV{VX_DEPS_PREFIX}")
endif()
set(VX_DEPS_PREFIX "${VX_DEPS_PREFIX}" CACHE PATH
    "Install prefix of the web libraries (cross/web/build_deps.sh)")
if(NOT VX_DEPS_PREFIX)
  message(FATAL_ERROR "Set VX_DEPS_PREFIX to the prefix that cross/web/build_deps.sh filled")
endif()
option(VX_WEB_PTHREADS "Build with -pthread against the threaded libraries" OFF)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     VX_DEPS_PREFIX VX_WEB_PTHREADS VX_WEB_NODE_FLAGS VX_WEB_NODE_PATH
     VX_WEB_CLANG_VERSION VX_WEB_EMSCRIPTEN_VERSION)
if(VX_WEB_PTHREADS)
  set(VX_WEB_LIBS_ROOT "${VX_DEPS_PREFIX}/pthread")
else()
  set(VX_WEB_LIBS_ROOT "${VX_DEPS_PREFIX}")
endif()

# Programs run under Node.js. Node.js 18 and later fetch the .wasm with
# their own fetch(), which takes no file path: without it emscripten's
# loader reads the file itself. (emcmake's --experimental-wasm-threads is
# refused by Node.js 20 and not needed since Node.js 16.)
find_program(VX_NODE NAMES node nodejs)
# What Node.js can do is asked once and handed on to try_compile, which
# reads this file again for every check.
if(VX_NODE AND NOT DEFINED VX_WEB_NODE_FLAGS)
  set(_vx_node_flags "")
  execute_process(COMMAND "${VX_NODE}" --no-experimental-fetch -e 0
                  RESULT_VARIABLE _vx_node_status OUTPUT_QUIET ERROR_QUIET)
  if(_vx_node_status EQUAL 0)
    set(_vx_node_flags --no-experimental-fetch)
  endif()
  set(VX_WEB_NODE_FLAGS "${_vx_node_flags}" CACHE STRING "Node.js flags for running programs")
endif()
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND VX_NODE)
  # Set before emscripten's file, which otherwise caches plain node.
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VX_NODE}" ${VX_WEB_NODE_FLAGS})
endif()

# emscripten's file asks emcc for its versions unless they are known; every
# check of a configure is a try_compile that reads this file again.
if(DEFINED VX_WEB_CLANG_VERSION AND DEFINED VX_WEB_EMSCRIPTEN_VERSION)
  set(CMAKE_C_COMPILER_VERSION "${VX_WEB_CLANG_VERSION}")
  set(CMAKE_CXX_COMPILER_VERSION "${VX_WEB_CLANG_VERSION}")
  set(EMSCRIPTEN_VERSION "${VX_WEB_EMSCRIPTEN_VERSION}")
endif()
include("${VX_EMSCRIPTEN_TOOLCHAIN}")
if(NOT DEFINED VX_WEB_CLANG_VERSION AND CMAKE_C_COMPILER_VERSION AND EMSCRIPTEN_VERSION)
  set(VX_WEB_CLANG_VERSION "${CMAKE_C_COMPILER_VERSION}" CACHE INTERNAL "clang version of emcc")
  set(VX_WEB_EMSCRIPTEN_VERSION "${EMSCRIPTEN_VERSION}" CACHE INTERNAL "emscripten version of emcc")
endif()

# The libraries come from the prefix before emscripten's sysroot, which has
# a CMake package named SDL2 of its own that downloads emscripten's port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${VX_WEB_LIBS_ROOT}")
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the target's .pc files, and always answers for
# static linking: the imported targets of pkg_check_modules use plain
# --libs, which would leave out each library's own dependencies.
set(ENV{PKG_CONFIG_LIBDIR} "${VX_WEB_LIBS_ROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# The .pc files name absolute paths inside the prefix already.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN "--static" CACHE STRING "Arguments to supply to pkg-config")

# Only static archives are in the prefix.
set(ZLIB_USE_STATIC_LIBS ON)

# C++ exceptions are caught (emscripten's JavaScript-based ones: wasm
# exceptions crash wasm-opt's Asyncify pass in this emscripten). Both the
# compiler and the linker need the flag.
set(VX_WEB_FLAGS "-fexceptions")
if(VX_WEB_PTHREADS)
  string(APPEND VX_WEB_FLAGS " -pthread")
endif()
set(CMAKE_C_FLAGS_INIT "${VX_WEB_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VX_WEB_FLAGS}")
set(VX_WEB_LINK_FLAGS "${VX_WEB_FLAGS}")
if(VX_WEB_PTHREADS)
  # main() on a thread of its own, so that it may block while the
  # JavaScript thread starts the others; exit() ends the program then.
  string(APPEND VX_WEB_LINK_FLAGS " -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${VX_WEB_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${VX_WEB_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${VX_WEB_FLAGS}")

# emcc runs its JavaScript optimizer under Node.js at every link, and that
# requires Debian's acorn from /usr/share/nodejs, where a Node.js other than
# Debian's own doesn't look. The linker launcher sets NODE_PATH for the
# links of the build; ENV does for the links of try_compile here. Running
# a program needs no NODE_PATH.
if(VX_NODE AND NOT DEFINED VX_WEB_NODE_PATH)
  set(_vx_node_path "")
  execute_process(COMMAND "${VX_NODE}" -e "require.resolve('acorn')"
                  RESULT_VARIABLE _vx_acorn_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT _vx_acorn_status EQUAL 0)
    foreach(dir /usr/share/nodejs /usr/lib/nodejs)
      if(EXISTS "${dir}/acorn")
        set(_vx_node_path "${dir}")
        break()
      endif()
    endforeach()
  endif()
  set(VX_WEB_NODE_PATH "${_vx_node_path}" CACHE STRING "Where emcc's Node.js finds acorn")
endif()
if(VX_WEB_NODE_PATH)
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" MATCHES "(^|:)${VX_WEB_NODE_PATH}(:|$)")
    set(ENV{NODE_PATH} "${VX_WEB_NODE_PATH}:$ENV{NODE_PATH}")
  elseif(NOT DEFINED ENV{NODE_PATH})
    set(ENV{NODE_PATH} "${VX_WEB_NODE_PATH}")
  endif()
  foreach(lang C CXX)
    if(NOT DEFINED CMAKE_${lang}_LINKER_LAUNCHER)
      set(CMAKE_${lang}_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env "NODE_PATH=$ENV{NODE_PATH}")
    endif()
  endforeach()
endif()

# Handed to programs with --pre-js: under Node.js, getenv() sees the
# environment that the program was started with (ctest's ENVIRONMENT among
# it) instead of emscripten's made-up one.
set(VX_WEB_NODE_ENV_JS "${CMAKE_CURRENT_LIST_DIR}/node_env.js")
