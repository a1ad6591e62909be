#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them; then builds them again as tools/run.sh builds
# the game (RelWithDebInfo, no sanitizers) and runs them there, checks that one soak gives
# the same trace in both builds, and runs each fuzz harness for PEMO_FUZZ_SECONDS (default
# 20; 0 skips it). Any failure, sanitizer or fuzzing finding fails the run.
# Quiet as tools/run.sh: a build's log goes to build.log in its folder and is shown when the
# build fails; of ctest, the tests that failed with their output, and the summary (every line
# in ctest.log in the build folder); one line a fuzz harness. --verbose shows everything;
# the other arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEMO_TEST_BUILD:-$here/build-tests}"
release="${PEMO_TEST_RELEASE_BUILD:-$here/build-rel-tests}"
verbose=0
ctest_args=()
for a in "$@"; do
  if [ "$a" = --verbose ]; then verbose=1; else ctest_args+=("$a"); fi
done
"$here/tools/setup.sh"

# build_in DIR CMAKE_OPTION...: configures and builds DIR; a failed build ends the run.
build_in() {
  local dir="$1" log="$1/build.log"
  shift
  mkdir -p "$dir"
  if [ "$verbose" = 1 ]; then
    cmake -S "$here" -B "$dir" "$@" && cmake --build "$dir" -j"$(nproc)"
    return
  fi
  printf 'Building %s (log: %s)... ' "${dir#"$here"/}" "$log"
  if ! { cmake -S "$here" -B "$dir" "$@" && cmake --build "$dir" -j"$(nproc)"; } >"$log" 2>&1; then
    echo "failed"
    cat "$log"
    echo "test.sh: the build failed (log above, also in $log)"
    exit 1
  fi
  echo "done"
}

# tests_in DIR: runs the tests built in DIR; a failed test ends the run.
tests_in() {
  local dir="$1" log="$1/ctest.log" status=0
  if [ "$verbose" = 1 ]; then
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "${ctest_args[@]}")
    return
  fi
  echo "Testing ${dir#"$here"/} (log: $log)"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "${ctest_args[@]}") >"$log" 2>&1 || status=$?
  # the passing tests' lines go; a failed test keeps its output
  grep -Ev '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$|^Test project ' "$log" |
    cat -s | sed '/./,$!d'
  [ "$status" = 0 ] || exit "$status"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
build_in "$build" -DCMAKE_BUILD_TYPE=Debug -DPEMO_SANITIZE=ON -DPEMO_TESTS=ON
tests_in "$build"

# The optimised build: the whole suite again, its soak included.
build_in "$release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMO_TESTS=ON
tests_in "$release"

# The same soak, traced, on one data folder in turn: the same lines in both builds (but the
# speed). The trace is its standard output, the report its standard error.
traces="$(mktemp -d)"
for b in sanitizer:"$build" optimised:"$release"; do
  rm -rf "$traces/data"
  out="$traces/${b%%:*}"
  if ! "${b#*:}/pemo" --headless --monkey 600 --seed 5 --workers 1 --date 2026-11-20T08:30:00 \
      --data "$traces/data" --trace >"$out.trace" 2>"$out.report"; then
    echo "test.sh: the traced soak failed in the ${b%%:*} build:"
    tail -n 40 "$out.report"
    exit 1
  fi
  grep -v '^events per second: ' "$out.report" >>"$out.trace" || true
done
if ! cmp -s "$traces/sanitizer.trace" "$traces/optimised.trace"; then
  echo "test.sh: the soak's trace differs between the builds:" >&2
  diff "$traces/sanitizer.trace" "$traces/optimised.trace" | head -20 >&2
  exit 1
fi
rm -rf "$traces"
echo "The traced soak gives the same lines in both builds"

fuzz_seconds="${PEMO_FUZZ_SECONDS:-20}"
[ "$fuzz_seconds" = 0 ] && exit 0
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "test.sh: fuzzing skipped: clang with libFuzzer is not available" >&2
  exit 0
fi
PEMO_VERBOSE="$verbose" "$here/tools/fuzz.sh" "$fuzz_seconds"
