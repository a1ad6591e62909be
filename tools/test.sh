#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them; then builds them again as tools/run.sh builds
# the game (RelWithDebInfo, no sanitizers) and runs them there, checks that one soak gives
# the same trace in both builds, and runs each fuzz harness for PEMO_FUZZ_SECONDS (default
# 20; 0 skips it). Any failure, sanitizer or fuzzing finding fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_TEST_BUILD:-$here/build-tests}"
release="${PEMO_TEST_RELEASE_BUILD:-$here/build-rel-tests}"
"$here/tools/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPEMO_SANITIZE=ON -DPEMO_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")

# The optimised build: the whole suite again, its soak included.
cmake -S "$here" -B "$release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMO_TESTS=ON >/dev/null
cmake --build "$release" -j"$(nproc)"
(cd "$release" && ctest --output-on-failure -j"$(nproc)" "$@")

# The same soak, traced, on one data folder in turn: the same lines in both builds (but the
# speed).
traces="$(mktemp -d)"
for b in sanitizer:"$build" optimised:"$release"; do
  rm -rf "$traces/data"
  "${b#*:}/pemo" --headless --monkey 600 --seed 5 --workers 1 --date 2026-11-20T08:30:00 --data "$traces/data" \
    --trace 2>&1 | grep -v '^events per second: ' >"$traces/${b%%:*}.txt"
done
if ! cmp -s "$traces/sanitizer.txt" "$traces/optimised.txt"; then
  echo "test.sh: the soak's trace differs between the builds:" >&2
  diff "$traces/sanitizer.txt" "$traces/optimised.txt" | head -20 >&2
  exit 1
fi
rm -rf "$traces"

fuzz_seconds="${PEMO_FUZZ_SECONDS:-20}"
[ "$fuzz_seconds" = 0 ] && exit 0
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "test.sh: fuzzing skipped: clang with libFuzzer is not available" >&2
  exit 0
fi
"$here/tools/fuzz.sh" "$fuzz_seconds"
