#!/usr/bin/env bash
# Builds everything and runs every test, in four phases, each in its own build
# folder (see CMakePresets.json):
#   default  the whole suite as built normally                      build-test
#   asan     the whole suite under AddressSanitizer + UBSan         build-asan
#   tsan     the whole suite under ThreadSanitizer                  build-tsan
#   fuzz     each libFuzzer target for a short run (clang only)     build-fuzz
# ThreadSanitizer runs every test: every effect starts its map writer thread,
# so nearly every test runs threads; a test that cannot run under it (an
# outside tool that cannot load a sanitized plug-in, a host breaking the
# threading rules on purpose) skips itself under __SANITIZE_THREAD__ and says
# why. TRESSMOR_FUZZ_SECONDS sets the length of each fuzz
# run (60 by default; 0 skips the phase). TRESSMOR_WARNINGS_AS_ERRORS=1 (set
# by .ci/run) builds every phase with warnings as errors. Every phase runs even
# when an earlier one failed; the script fails if any did. The test counts come
# from CTest's JUnit report of each phase (build-results/<preset>.xml); the
# time of each phase is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs="$(nproc)"
fuzz_seconds="${TRESSMOR_FUZZ_SECONDS:-60}"
warnings_as_errors=OFF
[ "${TRESSMOR_WARNINGS_AS_ERRORS:-0}" = 1 ] && warnings_as_errors=ON
results="$PWD/build-results"
mkdir -p "$results"
timings=()
failed_phases=()
passed=0
failed=0
skipped_total=0

timed() {
  local name="$1"
  shift
  local start=$SECONDS
  echo
  echo "==== ${name}"
  local result=ok
  "$@" || result=FAILED
  [ "$result" = ok ] || failed_phases+=("$name")
  timings+=("$(printf '%-8s %5d s  %s' "$name" $((SECONDS - start)) "$result")")
}

configure() {
  cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_as_errors" >/dev/null
}

# One attribute of the <testsuite> element of a JUnit report (the element's
# own attributes only, never text from a test's output).
junit_count() {
  local report="$1" attribute="$2"
  awk '/<testsuite[ \t>]/ { inside = 1 } inside { print } inside && />/ { exit }' "$report" |
    grep -o "[[:space:]]$attribute=\"[0-9]*\"" | grep -o '[0-9][0-9]*' | head -n 1
}

# Configures, builds and runs one preset's tests; the optional arguments run
# ctest under a wrapper. A skipped test counts as neither passed nor failed.
suite() {
  local preset="$1"
  shift
  configure "$preset" || return 1
  cmake --build --preset "$preset" -j"$jobs" || return 1
  local report="$results/$preset.xml" status=0
  rm -f "$report"
  "$@" ctest --preset "$preset" -j"$jobs" --output-junit "$report" || status=1
  local total failures skipped
  total="$(junit_count "$report" tests 2>/dev/null || true)"
  failures="$(junit_count "$report" failures 2>/dev/null || true)"
  skipped="$(junit_count "$report" skipped 2>/dev/null || true)"
  if [ -z "$total" ] || [ -z "$failures" ]; then
    echo "$preset: no test report from ctest"
    return 1
  fi
  skipped="${skipped:-0}"
  passed=$((passed + total - failures - skipped))
  failed=$((failed + failures))
  skipped_total=$((skipped_total + skipped))
  return "$status"
}

# ThreadSanitizer needs the address layout it expects; kernels with a high
# mmap randomisation break it, so its tests run with randomisation off when
# the machine allows that.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  no_aslr=(setarch "$(uname -m)" -R)
fi

# One short run of one target. A run that finds a fault leaves the input in
# build-fuzz/artifacts/ and fails.
fuzz_run() {
  local target="$1"
  local seeds="fuzz/corpus/$target"
  local work="build-fuzz/corpus/$target"
  local log="build-fuzz/logs/$target.log"
  mkdir -p "$work" build-fuzz/artifacts build-fuzz/logs
  local folders=("$work")
  [ -d "$seeds" ] && folders+=("$seeds")
  if ! "build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=30 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/artifacts/$target-" "${folders[@]}" >"$log" 2>&1; then
    echo "$target: FAILED, see $log and build-fuzz/artifacts/"
    grep -E -A 12 'ERROR|runtime error|broken promise' "$log" | head -n 40 || true
    return 1
  fi
  local runs corpus cov
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" || true)"
  corpus="$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1 | sed 's/corp: //' || true)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //' || true)"
  echo "$target: ${runs:-?} runs in ${fuzz_seconds} s, coverage ${cov:-?} edges, corpus ${corpus:-?} (inputs/size)"
}

# Every target (one per fuzz/fuzz_*.cpp), as many at once as there are cores.
fuzz_all() {
  configure fuzz || return 1
  cmake --build --preset fuzz -j"$jobs" || return 1
  local status=0 batch=() source pid
  for source in fuzz/fuzz_*.cpp; do
    fuzz_run "$(basename "$source" .cpp)" &
    batch+=($!)
    if [ "${#batch[@]}" -ge "$jobs" ]; then
      for pid in "${batch[@]}"; do wait "$pid" || status=1; done
      batch=()
    fi
  done
  for pid in "${batch[@]}"; do wait "$pid" || status=1; done
  return "$status"
}

timed default suite default
timed asan suite asan
timed tsan suite tsan "${no_aslr[@]}"
if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  timed fuzz fuzz_all
else
  echo "No clang (or TRESSMOR_FUZZ_SECONDS=0): the fuzz targets were not run."
fi

echo
echo "==== time per phase"
printf '%s\n' "${timings[@]}"
[ "$skipped_total" -eq 0 ] || echo "skipped: ${skipped_total} (no display, or no tool to run them with)"
echo "tests: ${passed} passed, ${failed} failed"
if [ "${#failed_phases[@]}" -gt 0 ]; then
  echo "failed phases: ${failed_phases[*]}"
  exit 1
fi
