#!/bin/sh
# The layers include only downwards: nothing in common/ includes a header of
# host/ or of a program's folder, nothing in host/ includes a program's
# header, nothing in host/session/ includes a header of host/window/, and the
# surface reaches its mirror only through the interface it declares. Prints each include that breaks this; exits 1 when there is one.
cd "$(dirname "$0")/.." || exit 2
programs="combat mission_prep command_center casualty launcher"
found=0
# includes HEADER_FOLDER FILES...: the lines of FILES that include a header of
# HEADER_FOLDER by its name.
includes() {
    folder=$1
    shift
    for header in "$folder"/*.h; do
        grep -Hn "#include \"$(basename "$header")\"" "$@" && found=1
    done
}
for folder in host/session host/window $programs; do includes "$folder" common/*.h common/*.cpp; done
for folder in $programs; do includes "$folder" host/*/*.h host/*/*.cpp; done
# The session library is free of the window.
includes host/window host/session/*.h host/session/*.cpp
grep -Hn '#include "hires_surface.h"' common/surface.h common/surface.cpp && found=1
[ "$found" -eq 0 ]
