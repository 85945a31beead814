#!/usr/bin/env bash
# Installs what is missing, builds the optimised programs (unless the build is current), lays out the
# data directory station/ (copying only files that are not there yet) and starts the main program in
# it.
set -euo pipefail
cd "$(dirname "$0")"
TOP=$PWD

./scripts/deps.sh

# Outside the tree, so that a fresh clone on the same machine reuses earlier compilations.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvante-ccache}"
# A warm start skips CMake: the last complete build is newer than every file of the tree (the build
# folders, the data directories and git's own files aside).
STAMP=build/release/.built-by-run.sh
if [ -f "$STAMP" ] && [ -x build/release/shell/quorvante3 ] &&
    [ -z "$(find . \( -path ./build -o -path ./station -o -path ./morvik-station -o -name .git \) -prune \
        -o ! -path . -newer "$STAMP" -print -quit)" ]; then
    echo "The build is current: starting at once."
else
    rm -f "$STAMP"
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
    cmake --build build/release -j "$(nproc)"
    touch "$STAMP"
fi

# The data directory: hand-written defaults from data/, generated ones from the build tree.
mkdir -p station
for src in data build/release/data; do
    [ -d "$src" ] || continue
    (cd "$src" && find . -type f) | while read -r f; do
        if [ ! -e "station/$f" ]; then
            mkdir -p "station/$(dirname "$f")"
            cp -p "$src/$f" "station/$f"
        fi
    done
done
# The standard label sheets and card formats, the symbol library and the country information are only
# read by the program: a newer build replaces them (an empty pair may have been created before they
# were supplied).
for f in QVL1001.DAT QVL1001.IX QVL1002.DAT QVL1002.IX QVL1004.DAT QVL1004.IX QVLI.DAT QVLI.IX; do
    if [ -f "build/release/data/$f" ]; then cp -p "build/release/data/$f" "station/$f"; fi
done

PROGRAM="$TOP/build/release/shell/quorvante3"
if [ ! -x "$PROGRAM" ]; then
    echo "The build is complete, but the main program quorvante3 is not part of it yet: nothing can start."
    exit 0
fi

cd station
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting quorvante3 under xvfb-run (invisible)."
    exec xvfb-run -a "$PROGRAM"
fi
exec "$PROGRAM"
