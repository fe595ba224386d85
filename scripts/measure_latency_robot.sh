#!/usr/bin/env bash
# Measures the latency test against a robot: under a private Xvfb the robot plays
# Visual + Mouse and Visual + Keyboard sessions in the real quib, answering a fixed
# delay after it sees the panel turn green, and prints for every trial the robot's
# delay, quib's recorded reaction and their difference, then the mean and standard
# deviation of that error for mouse and keyboard.
#
#   bash scripts/measure_latency_robot.sh [rounds]    (5 mouse + 5 keyboard trials a round; default 4)
#
# The figures depend on how busy the machine is: the load average is printed too.
# As root the display server, quib and the robot run at a raised priority
# (nice -15), so that unrelated work on the machine disturbs the figures less;
# QUIB_MEASURE_NICE=0 measures at normal priority.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-4}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib latency_robot >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
priority=()
if [ "$(id -u)" -eq 0 ] && [ "${QUIB_MEASURE_NICE:-1}" != 0 ]; then
  priority=(nice -n -15)
  echo "priority: nice -15 for the display server, quib and the robot"
fi
"${priority[@]}" bash scripts/with_test_services.sh ./build/release/tests/e2e/latency_robot ./build/release/runner/quib --rounds "$rounds"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
