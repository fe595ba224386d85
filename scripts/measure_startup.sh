#!/usr/bin/env bash
# Measures quib's start to its first drawn frame and its resident memory on the home
# screen, beside a bare Qt window (a window of quib's start size and background, nothing
# else) started alternately with it in the same run under a private Xvfb. Prints the
# figures of every run, then `row: ` lines with the medians (min–max) and the ratios.
#
#   bash scripts/measure_startup.sh [runs]          (default 10)
#   QUIB=/path/to/quib bash scripts/measure_startup.sh   measures another build of quib
#   QUIB_STARTUP_STEPS=1 ...                         also prints quib's start-up steps per run
#
# The figures depend on how busy the machine is: the load average is printed too.
# As root the display server and both programs run at a raised priority (nice -15);
# QUIB_MEASURE_NICE=0 measures at normal priority.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
quib="${QUIB:-build/release/runner/quib}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
targets=(startup_figures bare_window)
[ -n "${QUIB:-}" ] || targets+=(quib)
cmake --build --preset release --target "${targets[@]}" >/dev/null
[ -x "$quib" ] || { echo "measure_startup: no quib at $quib" >&2; exit 1; }
args=("$runs")
[ "${QUIB_STARTUP_STEPS:-0}" = 0 ] || args+=(--steps)
# quib is asked for its steps through --steps only, never by inheriting the variable.
unset QUIB_STARTUP_STEPS
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
priority=()
if [ "$(id -u)" -eq 0 ] && [ "${QUIB_MEASURE_NICE:-1}" != 0 ]; then
  priority=(nice -n -15)
  echo "priority: nice -15 for the display server and both programs"
fi
QUIB="$(realpath "$quib")" "${priority[@]}" \
  bash scripts/with_test_services.sh ./build/release/tests/e2e/startup_figures "${args[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
