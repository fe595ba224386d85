#!/usr/bin/env bash
# Measures the latency test against a robot: under a private Xvfb the robot plays
# Visual + Mouse and Visual + Keyboard trials in the real quib, in a bare Qt window
# that does only the same job (tests/e2e/bare_reaction_window.cpp) and in a window
# that does it without any toolkit (tests/e2e/native_reaction_window.cpp: the floor
# of the machine and its display server, nothing between a press and its stamp), in
# alternating blocks of 5 mouse + 5 keyboard trials, so that a change of load hits all
# alike. It
# answers a fixed delay after it sees the panel turn green, and prints for every trial
# the robot's delay, the recorded reaction and their difference, then per program and
# input the mean, SD and largest size of that error and how many trials are over 1 ms,
# as "row: " lines.
#
#   bash scripts/measure_latency_robot.sh [rounds]    (one block per program a round; default 20:
#                                                      100 mouse and 100 keyboard trials each)
#
#   ROUNDS=n           the same as the argument
#   QUIB=path          measures another build of quib (default build/release/runner/quib)
#   QUIB_LABEL=name    its name in the figures (default quib)
#   BEFORE_QUIB=path   plays a second build in the same run, named "quib before"
#   BARE=0             leaves the bare window out
#   NATIVE=0           leaves the window without a toolkit out
#   DETECT=polling     the robot reads the pixel every 0.2 ms instead of being woken by the
#                      server's report of drawing into the window (the default, "drawing")
#
# The figures depend on how busy the machine is: the load average is printed too, and how
# late a 1 ms sleep at the same priority woke up beside the run (scripts/with_wake_lateness.sh),
# which shows the machine's own stalls. As root the display server, quib, the robot and
# that sleep run at a raised priority (nice -15), so that unrelated work on the machine
# disturbs the figures less; QUIB_MEASURE_NICE=0 measures at normal priority.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-${ROUNDS:-20}}"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
targets=(latency_robot bare_reaction_window native_reaction_window)
[ -n "${QUIB:-}" ] || targets+=(quib)
cmake --build build/release --target "${targets[@]}" >/dev/null
args=("${QUIB:-./build/release/runner/quib}" --rounds "$rounds" --label "${QUIB_LABEL:-quib}"
      --detect "${DETECT:-drawing}")
[ -z "${BEFORE_QUIB:-}" ] || args+=(--quib "quib before" "$BEFORE_QUIB")
[ "${BARE:-1}" = 0 ] || args+=(--bare ./build/release/tests/e2e/bare_reaction_window)
[ "${NATIVE:-1}" = 0 ] || args+=(--native ./build/release/tests/e2e/native_reaction_window)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
priority=()
if [ "$(id -u)" -eq 0 ] && [ "${QUIB_MEASURE_NICE:-1}" != 0 ]; then
  priority=(nice -n -15)
  echo "priority: nice -15 for the display server, quib and the robot"
fi
"${priority[@]}" bash scripts/with_wake_lateness.sh "machine during the reaction run" \
  bash scripts/with_test_services.sh ./build/release/tests/e2e/latency_robot "${args[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
