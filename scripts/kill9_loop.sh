#!/usr/bin/env bash
# Prints the kill -9 figures of the raw capture: quib captures in Raw mode and is
# killed with SIGKILL at a random moment, 50 times (ROUNDS); each restart must bring
# the user's pointer acceleration back. Runs under a private Xvfb.
# Usage: scripts/kill9_loop.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset release --target quib pointer_control >/dev/null
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/kill9_loop.py \
  --quib build/release/runner/quib --pointer build/release/tests/e2e/pointer_control --rounds "${1:-50}" 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry'
