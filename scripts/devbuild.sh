#!/usr/bin/env bash
# A developer's own build tree, with the flags of ./test.sh, so that several people (or agents) can
# build side by side: scripts/devbuild.sh NAME TARGET... builds the targets into build/dev-NAME.
# Run a test binary afterwards with scripts/devtest.sh NAME path/to/binary [gtest args].
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; shift
# Outside the tree, so that a fresh clone on the same machine reuses earlier compilations.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvante-ccache}"
# Several trees side by side share compilations only when the build directory is not part of the
# hash (it would be, through the debug information, by default).
export CCACHE_NOHASHDIR=1
# Paths inside the tree are hashed relative to it, so that a work tree in another folder hits the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
if [ ! -f "build/dev-$name/build.ninja" ]; then
    cmake -S . -B "build/dev-$name" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
        -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_TESTS=ON >/dev/null
fi
cmake --build "build/dev-$name" -j 4 --target "$@"
