#!/usr/bin/env bash
# Measures the memory test against a robot: under a private Xvfb the robot watches the
# grid in the real quib, repeats each sequence by clicking (XTest) for five Easy rounds
# and presses FINISH. Prints the results as the screen shows them, and how late each lit
# cell reached the screen after its schedule: mean and worst.
#
#   bash scripts/measure_memory_robot.sh
#
# The figures depend on how busy the machine is: the load average is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib memory_robot >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/memory_e2e.py \
  --quib ./build/release/runner/quib --robot ./build/release/tests/e2e/memory_robot --figures 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
