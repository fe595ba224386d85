#!/usr/bin/env bash
# Prints whether pointer acceleration comes back after every way out of a raw capture:
# SIGKILL, SIGSEGV, SIGTERM, SIGINT, a second signal, a lost X connection, unreadable
# values, a change between two captures, two QUIBs at once and -display. Runs the real
# quib under a private Xvfb (the same check as the ctest e2e.capture_exit_paths).
#
#   bash scripts/measure_exit_paths.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib pointer_control >/dev/null
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/capture_exit_e2e.py \
  --quib build/release/runner/quib --pointer build/release/tests/e2e/pointer_control 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry'
