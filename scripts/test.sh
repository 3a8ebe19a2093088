#!/usr/bin/env bash
# Builds everything and runs every test, in four phases, each in its own build
# folder (see CMakePresets.json):
#   default  the whole suite as built normally                      build-test
#   asan     the whole suite under AddressSanitizer + UBSan         build-asan
#   tsan     the concurrency tests under ThreadSanitizer            build-tsan
#   fuzz     each libFuzzer target for a short run (clang only)     build-fuzz
# The concurrency tests are those whose suite or test name contains
# "Concurren" or "Threads". TRESSMOR_FUZZ_SECONDS sets the length of each fuzz
# run (60 by default; 0 skips the phase). Every phase runs even when an
# earlier one failed; the script fails if any did. The time of each phase is
# printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs="$(nproc)"
fuzz_seconds="${TRESSMOR_FUZZ_SECONDS:-60}"
timings=()
failed_phases=()
passed=0
failed=0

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

# Configures, builds and runs one preset's tests; the optional arguments run
# ctest under a wrapper.
suite() {
  local preset="$1"
  shift
  cmake --preset "$preset" >/dev/null || return 1
  cmake --build --preset "$preset" -j"$jobs" || return 1
  local log status=0
  log="$(mktemp)"
  "$@" ctest --preset "$preset" -j"$jobs" | tee "$log" || status=1
  local summary
  summary="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
  if [ -n "$summary" ]; then
    local failures total
    failures="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")"
    total="$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")"
    passed=$((passed + total - failures))
    failed=$((failed + failures))
  else
    status=1
  fi
  rm -f "$log"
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
  if ! "build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=30 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/artifacts/$target-" "$work" "$seeds" >"$log" 2>&1; then
    echo "$target: FAILED, see $log and build-fuzz/artifacts/"
    grep -E -A 12 'ERROR|runtime error|broken promise' "$log" | head -n 40 || true
    return 1
  fi
  local runs corpus
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" || true)"
  corpus="$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1 | sed 's/corp: //' || true)"
  echo "$target: ${runs:-?} runs in ${fuzz_seconds} s, corpus ${corpus:-?} (inputs/size)"
}

# The targets run as many at once as there are cores.
fuzz_all() {
  cmake --preset fuzz >/dev/null || return 1
  cmake --build --preset fuzz -j"$jobs" || return 1
  local status=0 batch=() seeds pid
  for seeds in fuzz/corpus/*/; do
    fuzz_run "$(basename "$seeds")" &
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
echo "tests: ${passed} passed, ${failed} failed"
if [ "${#failed_phases[@]}" -gt 0 ]; then
  echo "failed phases: ${failed_phases[*]}"
  exit 1
fi
