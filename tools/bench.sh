#!/usr/bin/env bash
# Installs what is missing, builds the frame benchmarks (Release, own build folder) and runs
# them; arguments go to pemo_bench (default: five repetitions, medians reported).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_BENCH_BUILD:-$here/build-bench}"
"$here/tools/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPEMO_TESTS=OFF -DPEMO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pemo_bench pemo
[ $# -eq 0 ] && set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
exec "$build/pemo_bench" "$@"
