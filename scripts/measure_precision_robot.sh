#!/usr/bin/env bash
# Measures the precision test against a robot: under a private Xvfb the robot plays a
# 10 s run in the real quib, pressing the centre of each target 150 ms after it sees it.
# Prints the hit rate and pointing error as the results show them, and for every
# target the robot's delay, quib's recorded click reaction and their difference, then
# the mean and standard deviation of that difference and of the pointing error in pixels.
#
#   bash scripts/measure_precision_robot.sh
#   QUIB=/path/to/other/quib bash scripts/measure_precision_robot.sh   # another build, same robot
#
# The figures depend on how busy the machine is: the load average is printed too. The
# last line, starting with "row: ", holds the figures.
# As root the display server, quib and the robot run at a raised priority (nice -15);
# QUIB_MEASURE_NICE=0 measures at normal priority.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
if [ -z "${QUIB:-}" ]; then
  cmake --build --preset release --target quib precision_robot >/dev/null
  QUIB=./build/release/runner/quib
else
  cmake --build --preset release --target precision_robot >/dev/null
fi
echo "quib: $QUIB"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
priority=()
if [ "$(id -u)" -eq 0 ] && [ "${QUIB_MEASURE_NICE:-1}" != 0 ]; then
  priority=(nice -n -15)
  echo "priority: nice -15 for the display server, quib and the robot"
fi
output=$("${priority[@]}" bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/precision_e2e.py \
  --quib "$QUIB" --robot ./build/release/tests/e2e/precision_robot --figures 2>&1) || status=$?
grep -v '^row: ' <<<"$output" || true
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep '^row: ' <<<"$output" || echo "row: precision press to recorded: no figures (the run failed)"
exit "${status:-0}"
