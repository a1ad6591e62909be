#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them; then runs each fuzz harness for
# PEMO_FUZZ_SECONDS (default 20; 0 skips it). Any sanitizer or fuzzing finding fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_TEST_BUILD:-$here/build-tests}"
"$here/tools/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPEMO_SANITIZE=ON -DPEMO_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")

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
