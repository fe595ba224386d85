#!/usr/bin/env bash
# Installs what is missing, builds QUIB and starts it. Extra arguments go to quib.
# Without a display (a headless box) it starts a virtual one with Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quib
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting quib on a virtual display (Xvfb :77)"
  exec xvfb-run --server-num=77 --server-args="-screen 0 1920x1080x24" ./build/release/runner/quib "$@"
fi
exec ./build/release/runner/quib "$@"
