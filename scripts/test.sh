#!/usr/bin/env bash
# Installs what is missing, then builds and tests QUIB three times:
#   ci    warnings are errors; every test: unit, widget (offscreen), end-to-end (Xvfb,
#         PulseAudio null sink), the Windows-only sources compiled with MinGW-w64, the
#         raw mouse capture's Win32 backend run under Wine, and the format check. The
#         benchmarks are left to scripts/bench.sh, which builds and runs them.
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer: the unit and widget tests.
#   tsan  ThreadSanitizer: the tests whose code runs threads of its own (settings store
#         worker, audio engine).
# Then the codec's decoders under libFuzzer (clang, ASan + UBSan): the seed corpus
# replayed and about a minute of fuzzing (scripts/fuzz.sh).
# The asan, tsan and fuzz builds run while the ci tests other than the end-to-end ones do,
# at the idle scheduling priority, so that they take only the CPU time those tests leave.
# The end-to-end tests, some of which time the app, run after them with nothing beside.
# The builds' output goes to build/test-logs/ and is shown before the end-to-end tests.
# Every test run goes on after a failure; the exit code is non-zero when any test failed.
# At the end the wall time of each stage's build and tests is printed.
# Extra arguments go to each ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Cache entries that do not depend on where the checkout lies, so that a fresh clone
  # elsewhere reuses what an earlier build compiled (debug info may then name the other
  # build's directory).
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi

logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*
times=()   # "stage  step  seconds" lines, printed at the end
timed() { # timed STAGE STEP COMMAND...: runs the command, notes its wall time, passes its status on
  local stage=$1 step=$2 start status=0
  shift 2
  start=$(date +%s)
  "$@" || status=$?
  times+=("$(printf '%-5s %-26s %5d s' "$stage" "$step" $(($(date +%s) - start)))")
  return "$status"
}
build() { # build PRESET
  cmake --preset "$1" "${launcher[@]}" >/dev/null && cmake --build --preset "$1"
}
failed=()
run_tests() { # run_tests PRESET STEP [ctest arguments]
  local preset=$1 step=$2
  shift 2
  echo "== $preset $step =="
  timed "$preset" "$step" bash scripts/with_test_services.sh ctest --preset "$preset" "$@" || failed+=("$preset")
}

total_start=$(date +%s)
echo "== ci build =="
timed ci "configure+build" build ci

# The other builds, one after the other, in the background at the idle priority (which
# the compilers they start inherit).
(
  chrt --idle -p 0 "$BASHPID" >/dev/null 2>&1 || renice -n 19 -p "$BASHPID" >/dev/null || true
  for preset in asan tsan fuzz; do
    start=$(date +%s)
    status=0
    build "$preset" >"$logs/$preset-build.log" 2>&1 || status=$?
    echo "$preset $(($(date +%s) - start)) $status" >>"$logs/background-builds"
    [ "$status" -eq 0 ] || exit 1
  done
) &
background=$!

# A label filter among the extra arguments may leave one of the two ci runs without tests.
run_tests ci "tests but e2e" -LE '^e2e$' --no-tests=ignore "$@"

echo "== asan, tsan and fuzz builds (started during the ci tests) =="
timed bg "waiting for the builds" wait "$background" || true
for preset in asan tsan fuzz; do
  line=$(grep "^$preset " "$logs/background-builds" 2>/dev/null || true)
  if [ -z "$line" ]; then continue; fi
  read -r _ seconds status <<<"$line"
  times+=("$(printf '%-5s %-26s %5d s' "$preset" "configure+build (bg)" "$seconds")")
  if [ "$status" -ne 0 ]; then
    cat "$logs/$preset-build.log"
    echo "test: the $preset build failed (log: $logs/$preset-build.log)" >&2
    exit 1
  fi
  tail -n 1 "$logs/$preset-build.log"
done

run_tests ci "e2e tests" -L '^e2e$' --no-tests=ignore "$@"
run_tests asan tests "$@"
run_tests tsan tests "$@"
echo "== fuzz =="
timed fuzz "fuzzing" bash scripts/fuzz.sh || failed+=(fuzz)

echo "== wall times =="
printf '%s\n' "${times[@]}"
printf '%-32s %5d s\n' "total" $(($(date +%s) - total_start))
if [ ${#failed[@]} -ne 0 ]; then
  echo "test: failures in: ${failed[*]}"
  exit 1
fi
echo "test: all passed"
