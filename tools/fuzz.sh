#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs each for SECONDS (default 60,
# up to six side by side; PEMO_JOBS sets how many),
# seeded from fuzz/corpus/NAME and the generated content pack. Any finding fails the run; the
# input that found it is left in build-fuzz/findings/ (add it to fuzz/corpus/NAME once mended,
# so the test build replays it). Prints the executions each harness made.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${PEMO_FUZZ_BUILD:-$here/build-fuzz}"
jobs="${PEMO_JOBS:-$(nproc)}"
[ "$jobs" -gt 6 ] && jobs=6
harnesses=(plist lwf manifest settings script image video sound font)

# The build is quiet: its log goes to build.log in the build folder and is shown only when it fails
# (PEMO_VERBOSE=1 shows it as it goes).
mkdir -p "$build"
buildlog="$build/build.log"
build_harnesses() {
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEMO_FUZZ=ON \
    -DPEMO_TESTS=OFF && cmake --build "$build" -j"$jobs" --target content "${harnesses[@]/#/fuzz_}"
}
if [ "${PEMO_VERBOSE:-0}" = 1 ]; then
  build_harnesses
elif ! build_harnesses >"$buildlog" 2>&1; then
  cat "$buildlog" >&2
  echo "fuzz.sh: the build failed (log above, also in $buildlog)" >&2
  exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

pack="$build/content"
# Files of the generated pack each harness starts from.
pack_seeds() {
  case "$1" in
    plist) find "$pack" -name '*.plist' ;;
    lwf) find "$pack" -name '*.lwf' ;;
    manifest) echo "$pack/manifest.txt" ;;
    image) find "$pack" \( -name '*.png' -o -name '*.jpg' \) -size -64k | head -n 40 ;;
    video) echo "$pack/pemo_final.mp4" ;;
    sound) find "$pack/snd" -type f -size -64k | head -n 20 ;;
    font) find /usr/share/fonts -name '*.ttf' -size -800k | head -n 4 ;;
    *) ;;
  esac
}

# The longest input a harness is given: videos and fonts are larger than the other files.
max_len() {
  case "$1" in
    video) echo 262144 ;;
    font) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}

# One harness: its seeds, then SECONDS of fuzzing; the log holds libFuzzer's report.
run_one() {
  local h="$1" corpus="$build/corpus/$1" seeds="$build/seeds/$1" n=0
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  cp "$here/fuzz/corpus/$h/"* "$seeds/"
  while IFS= read -r f; do
    [ -f "$f" ] && cp "$f" "$seeds/pack_$((n++))_$(basename "$f")"
  done < <(pack_seeds "$h")
  "$build/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$h")" \
    -print_final_stats=1 -artifact_prefix="$build/findings/$h-" "$corpus" "$seeds" >"$build/findings/$h.log" 2>&1
}

mkdir -p "$build/findings"
# harnesses run side by side, at most $jobs at a time
declare -A pids
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$h" &
  pids[$h]=$!
done
status=0
summary=()
for h in "${harnesses[@]}"; do
  log="$build/findings/$h.log"
  if wait "${pids[$h]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    summary+=("$h: $runs executions in $seconds s, no finding")
  else
    status=1
    summary+=("$h: FINDING (see $log and $build/findings/$h-*)")
    tail -n 40 "$log" >&2
  fi
done
printf '%s\n' "${summary[@]}"
exit "$status"
