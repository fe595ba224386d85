#!/usr/bin/env bash
# Builds and runs every benchmark and figure script, printing their figures:
# start-up time and memory of quib, the idle frame time, the raw mouse counts at
# injected report rates with their CPU time, the Google Benchmark
# suites under tests/bench, and the audio figures (scripts/bench_audio.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=build/release

echo "== Start-up and memory of quib =="
bash scripts/with_test_services.sh "$bin/tests/e2e/startup_figures" 5

echo
echo "== Frame time shown by the readout =="
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy bash scripts/with_test_services.sh "$bin/tests/bench/idle_frame_figures" 2>/dev/null | grep -v '^Initializing'

echo
echo "== Raw mouse capture: XTest motion injected at known rates =="
bash scripts/with_test_services.sh "$bin/tests/e2e/raw_rate_figures" 3

for bench in "$bin"/tests/bench/*_bench; do
  case "$(basename "$bench")" in audio_*) continue ;; esac   # run by bench_audio.sh
  echo
  echo "== $(basename "$bench") =="
  bash scripts/with_test_services.sh "$bench" --benchmark_min_time=0.2
done

echo
bash scripts/bench_audio.sh 20

echo
echo "== Polling screen: detected against injected rate in Raw and Framework runs =="
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/polling_e2e.py \
  --quib "$bin/runner/quib" --inject "$bin/tests/e2e/xtest_motion" 2>&1 | grep -v -e '^dbus-daemon' -e 'SpiRegistry'
