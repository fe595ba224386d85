#!/usr/bin/env bash
# Installs what is missing, then builds and tests QUIB three times:
#   ci    warnings are errors; every test: unit, widget (offscreen), end-to-end (Xvfb,
#         PulseAudio null sink), the Windows-only sources compiled with MinGW-w64, the
#         raw mouse capture's Win32 backend run under Wine, and the format check. Benchmarks are built, not run (scripts/bench.sh runs them).
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer: the unit and widget tests.
#   tsan  ThreadSanitizer: the tests whose code runs threads of its own (settings store
#         worker, audio engine).
# Then the codec's decoders under libFuzzer (clang, ASan + UBSan): the seed corpus
# replayed and about a minute of fuzzing (scripts/fuzz.sh).
# Every run goes on after a failure; the exit code is non-zero when any test failed.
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

failed=()
for preset in ci asan tsan; do
  echo "== $preset =="
  cmake --preset "$preset" "${launcher[@]}" >/dev/null
  cmake --build --preset "$preset"
  bash scripts/with_test_services.sh ctest --preset "$preset" "$@" || failed+=("$preset")
done
echo "== fuzz =="
bash scripts/fuzz.sh || failed+=(fuzz)
if [ ${#failed[@]} -ne 0 ]; then
  echo "test: failures in: ${failed[*]}"
  exit 1
fi
echo "test: all passed"
