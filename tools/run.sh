#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it; arguments go to pemo.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_BUILD:-$here/build}"
"$here/tools/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target pemo
exec "$build/pemo" "$@"
