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
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-4}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib latency_robot >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
bash scripts/with_test_services.sh ./build/release/tests/e2e/latency_robot ./build/release/runner/quib --rounds "$rounds"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
