#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it; arguments go to pemo.
# The build is quiet: its log goes to build/build.log and is shown only when it fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_BUILD:-$here/build}"
log="$build/build.log"
"$here/tools/setup.sh"
mkdir -p "$build"
printf 'Building pemo (log: %s)... ' "$log" >&2
if ! { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMO_TESTS=OFF &&
       cmake --build "$build" -j"$(nproc)" --target pemo; } >"$log" 2>&1; then
    echo "failed" >&2
    cat "$log" >&2
    echo "pemo: the build failed (log above, also in $log)" >&2
    exit 1
fi
echo "done" >&2
exec "$build/pemo" "$@"
