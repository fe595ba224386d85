#!/usr/bin/env bash
# Prints the result history's figures: a temporary quib.db filled with 10,000 results
# per test (RESULTS), its size, the time to read one test's history without and with the
# per-trial values, and the time of one save. DIR keeps the file in a directory of your
# choice (on the disk to measure) instead of a temporary one.
# Usage: scripts/measure_history.sh [RESULTS] [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target history_figures >/dev/null
build/release/tests/bench/history_figures "${1:-10000}" ${2:+"$2"}
