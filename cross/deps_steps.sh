# The steps of a build_deps.sh, sourced by it: commands printed, timed and
# logged into the current step's log ($log), and the Debian packages a
# build needs (their log in $logs); a library's step begun and finished
# with its stamp (in $stamps, its build folder under $build_root gone);
# its sources fetched into $sources, and its CMake build built and
# installed; and Nuked OPL3 built alone. VX_DEPS_VERBOSE=1 shows the output
# too.
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# Print a command, run it with its output in the current step's log, and
# say how long it took. On failure show the end of the log.
run() {
    local start
    start=$(now)
    echo "+ $*"
    local status=0
    if [[ ${VX_DEPS_VERBOSE:-0} == 1 ]]; then
        "$@" 2>&1 | tee -a "$log" || status=$?
    else
        "$@" >>"$log" 2>&1 || status=$?
    fi
    if [[ $status -ne 0 ]]; then
        echo "build_deps: failed ($status) after $(elapsed "$start"): $*" >&2
        echo "---- last lines of $log" >&2
        tail -n 60 "$log" >&2
        exit "$status"
    fi
    echo "  ($(elapsed "$start"))"
}

# Install the Debian packages whose files are missing, when allowed to.
ensure_packages() {
    local need=() pair
    for pair in "$@"; do
        [[ -e ${pair%%:*} ]] || need+=("${pair#*:}")
    done
    [[ ${#need[@]} -gt 0 ]] || return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "build_deps: missing Debian packages: ${need[*]} (install them as root)" >&2
        return 1
    fi
    log=$logs/apt.log
    echo "build_deps: installing ${need[*]}"
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${need[@]}" >>"$log" 2>&1; then
        run apt-get update
        run env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
    fi
}

cmake_build_install() {
    run cmake --build "$1" --parallel "$jobs"
    run cmake --install "$1"
}

fetch() {
    run "$cross/fetch_sources.sh" "$sources" "$@"
}

step_start=
begin() {
    log=$logs/$1.log
    : >"$log"
    step_start=$(now)
    echo "==> $1"
}
finish() {
    echo "$2" >"$stamps/$1"
    rm -rf "${build_root:?}/$1"
    echo "==> $1 done in $(elapsed "$step_start")"
}

# AdPlug's Nuked OPL3 emulator alone, the one file of it that the game
# uses (not the library and its libbinio dependency), compiled with $cc and
# the C flags given, in the build folder BIN, into the prefix DEST; with an
# adplug.pc of the same Cflags as Debian's (-I${includedir}), so that the
# game's #include <adplug/nukedopl.h> works alike on both.
#   install_nukedopl DEST BIN CFLAG...
install_nukedopl() {
    local dest=$1 bin=$2 src=$sources/adplug/src version
    shift 2
    version=$(sed -n 's/^Version: *//p' "$sources/adplug/adplug.pc.in" 2>/dev/null || true)
    [[ -n $version && $version != *@* ]] ||
        version=$(sed 's/[+-].*//' "$sources/adplug.version")
    rm -rf "$bin"
    mkdir -p "$bin" "$dest/include/adplug" "$dest/lib/pkgconfig"
    run "$cc" "$@" -I"$src" -c "$src/nukedopl.c" -o "$bin/nukedopl.o"
    rm -f "$dest/lib/libadplug.a"
    run "$ar" rcs "$dest/lib/libadplug.a" "$bin/nukedopl.o"
    run "$ranlib" "$dest/lib/libadplug.a"
    run cp "$src/nukedopl.h" "$dest/include/adplug/"
    cat >"$dest/lib/pkgconfig/adplug.pc" <<EOF
prefix=$dest
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: adplug
Description: AdPlug's Nuked OPL3 emulator (nukedopl only)
Version: $version
Libs: -L\${libdir} -ladplug
Cflags: -I\${includedir}
EOF
}
