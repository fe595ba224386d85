#!/usr/bin/env bash
# Prints the polling test's figures:
#   1. Google Benchmark: spreading one raw batch (8000 Hz: 5 periods of 80 packets)
#      and the statistics of 80,000 timestamps (10 s at 8000 Hz);
#   2. end to end under a private Xvfb: XTest motion injected at 125..8000 Hz into
#      Raw and Framework runs of the real quib, detected against injected rate;
#   3. the time to build and draw the results with both charts for 80,000 reports;
#   4. the CPU time quib uses during 8000 Hz Raw runs (scripts/measure_polling_cpu.sh).
# Usage: scripts/bench_polling.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target polling_bench polling_results_figures quib xtest_motion >/dev/null

echo "== Raw batch spreading and statistics =="
build/release/tests/bench/polling_bench --benchmark_min_time=0.2

echo
echo "== Results with both charts =="
QT_QPA_PLATFORM=offscreen build/release/tests/bench/polling_results_figures

echo
echo "== End to end: detected against injected rate (3 s runs) =="
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/polling_e2e.py \
  --quib build/release/runner/quib --inject build/release/tests/e2e/xtest_motion 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry'

echo
echo "== quib's CPU during 8000 Hz Raw runs (10 s runs) =="
bash scripts/measure_polling_cpu.sh
