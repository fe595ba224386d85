#!/usr/bin/env bash
# Measures the history screen over 10,000 results of a test held by the in-memory
# history (answers at once): the time from opening the screen to the whole window drawn
# with its chart, and from choosing a filter entry to the window drawn again, as median,
# minimum and maximum of 15 runs under Qt's offscreen platform (no display needed).
# Then the same opening over a quib.db of 10,000 results per test, read by the store's
# worker as in the app.
#
#   bash scripts/measure_history_screen.sh
#
# The figures depend on how busy the machine is: the load average is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target history_screen_figures history_figures >/dev/null
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
./build/release/tests/bench/history_figures 10000 "$store" >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen ./build/release/tests/bench/history_screen_figures 2> >(grep -v propagateSizeHints >&2)
QT_QPA_PLATFORM=offscreen ./build/release/tests/bench/history_screen_figures --store "$store" \
  2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
