#!/usr/bin/env bash
# Installs what is missing, builds QUIB and starts it. Extra arguments go to quib.
# Without a display (a headless box) it starts a virtual one with Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quib
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  source scripts/test_services.sh
  start_xvfb 77
  echo "run: no display found; starting quib on a virtual display (Xvfb $DISPLAY)"
  ./build/release/runner/quib "$@"
  exit
fi
exec ./build/release/runner/quib "$@"
