#!/usr/bin/env bash
# The long random-input soak on the sanitizer build: tools/soak.sh EVENTS [SEED...].
# Each seed runs EVENTS events on a fresh data folder of its own, one after another; with
# no seed pemo picks one and prints it. Any finding, a stuck scene or (from 100,000 events)
# a scene never visited fails the run; the first failing seed's status is returned.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_TEST_BUILD:-$here/build-tests}"
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
    echo "usage: tools/soak.sh EVENTS [SEED...]" >&2
    exit 2
fi
events="$1"
shift
"$here/tools/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPEMO_SANITIZE=ON -DPEMO_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pemo
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
[ $# -eq 0 ] && exec "$build/pemo" --headless --monkey "$events"
for seed in "$@"; do
    if ! [[ "$seed" =~ ^[0-9]+$ ]]; then
        echo "soak.sh: bad seed: $seed" >&2
        exit 2
    fi
    "$build/pemo" --headless --monkey "$events" --seed "$seed" || exit $?
done
