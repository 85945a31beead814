#!/usr/bin/env bash
# Installs what is missing, builds the optimised stand-alone contest program morvik (and the prefix
# table) when needed, lays out its own data directory morvik-station/ (copying only the prefix table,
# and only when it is not there yet) and starts morvik in it.
set -euo pipefail
cd "$(dirname "$0")"
TOP=$PWD

./scripts/deps.sh

# Outside the tree, so that a fresh clone on the same machine reuses earlier compilations.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvante-ccache}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target morvik
# The prefix table is generated only where the country files are installed.
cmake --build build/release -j "$(nproc)" --target prefixtable 2>/dev/null || true

# morvik makes every other file it needs on its first start.
mkdir -p morvik-station
for f in QVPREFIX.DAT QVPREFIX.IX QVPREFES.DAT QVPREFES.IX; do
    if [ ! -e "morvik-station/$f" ] && [ -e "build/release/data/$f" ]; then
        cp -p "build/release/data/$f" "morvik-station/$f"
    fi
done

PROGRAM="$TOP/build/release/contestapp/morvik"
cd morvik-station
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting morvik under xvfb-run (invisible)."
    exec xvfb-run -a "$PROGRAM"
fi
exec "$PROGRAM"
