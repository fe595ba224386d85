#!/usr/bin/env bash
# Measures the polling screen on the Wayland platform under a headless sway that the script
# starts (as the system user quib-compositor when run as root): detected against injected rate
# in Raw mode from 125 to 8000 Hz, then quib's CPU while capturing 8000 Hz motion in Raw and in
# Framework mode. QUIB=path measures another build's quib. Compare the CPU with X11's figure from
# scripts/measure_polling_cpu.sh.
# Usage: scripts/measure_polling_wayland.sh [CPU_RUNS]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib wayland_pointer_injector >/dev/null
/usr/bin/python3 tests/e2e/polling_wayland_e2e.py --measure --cpu-runs "${1:-3}" \
  --quib "${QUIB:-build/release/runner/quib}" --inject build/release/tests/e2e/wayland_pointer_injector 2>&1 |
  grep -v -e '^dbus-daemon' -e 'SpiRegistry'
