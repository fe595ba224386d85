#!/usr/bin/env bash
# Runs a command with the services the end-to-end tests need, and stops them after:
#   - an Xvfb display (1920x1080) in DISPLAY,
#   - a private PulseAudio server with a null sink "quib_null" in PULSE_SERVER.
set -euo pipefail

work=$(mktemp -d /tmp/quib-services.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A free display number: no lock file and no socket.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp +extension XInputExtension +extension XTEST \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.05
done
export DISPLAY=":${display}"

# PulseAudio as a private user daemon with a null sink; tests that need a sound
# server find it through PULSE_SERVER. A failure here only affects those tests.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if command -v pulseaudio >/dev/null; then
  pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit -n \
    --load="module-null-sink sink_name=quib_null rate=48000" \
    --load="module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -S "$work/pulse.sock" ] && break
    sleep 0.05
  done
  export PULSE_SERVER="unix:$work/pulse.sock"
fi

"$@"
