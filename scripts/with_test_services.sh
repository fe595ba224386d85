#!/usr/bin/env bash
# Runs a command with the services the end-to-end tests need, and stops them after:
#   - an Xvfb display (1920x1080) in DISPLAY,
#   - a private PulseAudio server with a null sink "quib_null" in PULSE_SERVER.
# A sound server that does not start only affects the tests that need one.
set -euo pipefail
source "$(dirname "$0")/test_services.sh"
start_xvfb
start_pulseaudio || true
"$@"
