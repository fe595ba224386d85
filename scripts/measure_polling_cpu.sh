#!/usr/bin/env bash
# Measures quib's CPU time during runs of the polling screen: under a private Xvfb, 10 s
# runs with XTest motion at 8000 Hz for 9 s of each, in Raw and in Framework mode. Prints,
# per run, the CPU while capturing and from START to the results shown, then the median
# share of one core per mode. QUIB=path measures another build's quib, to compare two
# builds; MODES=Raw measures one mode only. The pointer sits over quib's window, as a
# user's would. Ends with a "row: " line: the Raw mode's median and the load average.
# Usage: scripts/measure_polling_cpu.sh [RUNS]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib xtest_motion >/dev/null
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/polling_cpu.py \
  --quib "${QUIB:-build/release/runner/quib}" --inject build/release/tests/e2e/xtest_motion --runs "${1:-3}" \
  --modes "${MODES:-Raw,Framework}" 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry'
