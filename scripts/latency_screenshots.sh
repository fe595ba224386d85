#!/usr/bin/env bash
# Saves pictures of the latency screen's views (idle, interstitial, running in its
# phases, results) as a robot plays a four-variant session in the real quib under
# a private Xvfb.
#
#   bash scripts/latency_screenshots.sh [output-dir]    (default: screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib latency_robot >/dev/null
bash scripts/with_test_services.sh ./build/release/tests/e2e/latency_robot ./build/release/runner/quib --screenshots "$out"
