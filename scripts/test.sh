#!/usr/bin/env bash
# Installs what is missing, builds QUIB with its tests and runs every test:
# unit, widget (offscreen), end-to-end (Xvfb, PulseAudio null sink) and the
# Windows-only sources compiled with MinGW-w64, and the codec's fuzz targets replayed
# and run for about a minute (scripts/fuzz.sh). Benchmarks are built, not run
# (scripts/bench.sh runs them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
# The codec's decoders under libFuzzer: the seed corpus, then about a minute of fuzzing.
bash scripts/fuzz.sh
exec bash scripts/with_test_services.sh ctest --preset release "$@"
