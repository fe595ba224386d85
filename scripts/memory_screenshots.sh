#!/usr/bin/env bash
# Saves one picture per view of the memory screen (setup, running during playback,
# running during input, results) as the memory robot plays five Easy rounds in the
# real quib under a private Xvfb.
#
#   bash scripts/memory_screenshots.sh [output-dir]    (default: docs/screenshots/memory)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots/memory}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib memory_robot >/dev/null
bash scripts/with_test_services.sh /usr/bin/python3 tests/e2e/memory_e2e.py --quib ./build/release/runner/quib \
  --robot ./build/release/tests/e2e/memory_robot --screenshots "$out"
