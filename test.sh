#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers, warnings as errors) and runs
# every test. The exit status is the verdict.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

JOBS=$(nproc)
# Outside the tree, so that a fresh clone on the same machine reuses earlier compilations.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvante-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths inside the tree are hashed relative to it, so that a clone in another folder hits the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

cmake -S . -B build/test -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_TESTS=ON
cmake --build build/test -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

cd build/test
ctest --output-on-failure -j "$JOBS" --no-tests=error
