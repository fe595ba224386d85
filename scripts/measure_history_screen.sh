#!/usr/bin/env bash
# Measures the history screen over 10,000 results of a test held by the in-memory
# history (answers at once): the time from opening the screen to the whole window drawn
# with its chart, and from choosing a filter entry to the window drawn again, as median,
# minimum and maximum of 15 runs under Qt's offscreen platform (no display needed).
#
#   bash scripts/measure_history_screen.sh
#
# The figures depend on how busy the machine is: the load average is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target history_screen_figures >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen ./build/release/tests/bench/history_screen_figures 2> >(grep -v propagateSizeHints >&2)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
