#!/usr/bin/env bash
# Measures the memory test against a robot: under a private Xvfb the robot watches the
# grid in the real quib, repeats each sequence by clicking (XTest) for ROUNDS Easy rounds
# (8 unless set) and presses FINISH. Prints the results as the screen shows them, and how
# late each lit cell reached the screen after its schedule (to the end of the first frame
# that showed it) and how late its timer ran: mean and worst.
#
#   bash scripts/measure_memory_robot.sh
#   QUIB=/path/to/other/quib bash scripts/measure_memory_robot.sh   # another build, same robot
#
# The figures depend on how busy the machine is: the load average is printed too, and how
# late a 1 ms sleep woke up beside the run (scripts/with_wake_lateness.sh), which shows
# the machine's own stalls. The last lines, starting with "row: ", hold the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
if [ -z "${QUIB:-}" ]; then
  cmake --build --preset release --target quib memory_robot >/dev/null
  QUIB=./build/release/runner/quib
else
  cmake --build --preset release --target memory_robot >/dev/null
fi
echo "quib: $QUIB"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
output=$(bash scripts/with_wake_lateness.sh "machine during the memory run" \
  bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/memory_e2e.py \
  --quib "$QUIB" --robot ./build/release/tests/e2e/memory_robot --rounds "${ROUNDS:-8}" --figures 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry') || status=$?
grep -v '^row: ' <<<"$output" || true
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep '^row: memory' <<<"$output" || echo "row: memory lit cell after schedule: no figures (the run failed)"
grep '^row: machine' <<<"$output" || true
exit "${status:-0}"
