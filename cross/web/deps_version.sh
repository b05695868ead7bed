#!/usr/bin/env bash
# Print the version of the web dependency prefix: a short hash of the
# scripts that fetch and build it and of the toolchain file. Name the prefix
# after it, e.g.
#   "${XDG_CACHE_HOME:-$HOME/.cache}/vx/deps/web-wasm32-$(cross/web/deps_version.sh)"
# so that any change to how the libraries are built starts a fresh prefix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cat "$here/../fetch_sources.sh" "$here/../deps_steps.sh" "$here/build_deps.sh" "$here/toolchain.cmake" |
    sha256sum | cut -c1-12
