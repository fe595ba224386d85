# Sourced (not run) by the scripts that need a virtual display or a sound server:
#   source scripts/test_services.sh
#   start_xvfb [FIRST_DISPLAY]   an Xvfb display (1920x1080, XInput and XTEST) on the first
#                                free number from FIRST_DISPLAY (default 90); exports DISPLAY
#   start_pulseaudio [SINK]      a private PulseAudio server with a null sink (default
#                                "quib_null") at 48000 Hz; exports PULSE_SERVER and
#                                XDG_RUNTIME_DIR; answers non-zero when it did not start
# Whatever was started is stopped, and its files removed, when the sourcing script exits
# (stop_services; a script with a cleanup of its own calls it from its own EXIT trap).

services_work=$(mktemp -d /tmp/quib-services.XXXXXX)
services_pids=()

stop_services() {
  local pid
  for pid in "${services_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${services_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  services_pids=()
  rm -rf "$services_work"
}
trap stop_services EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to 5 s for a path to exist.
services_wait_for() {
  local _
  for _ in $(seq 1 100); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

start_xvfb() {
  local display=${1:-90}
  # A free display number: no lock file and no socket.
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
  Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp +extension XInputExtension +extension XTEST \
    >"$services_work/xvfb.log" 2>&1 &
  services_pids+=($!)
  if ! services_wait_for "/tmp/.X11-unix/X${display}"; then
    echo "Xvfb did not start:" >&2
    cat "$services_work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":${display}"
}

start_pulseaudio() {
  local sink=${1:-quib_null}
  export XDG_RUNTIME_DIR="$services_work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  command -v pulseaudio >/dev/null || { echo "pulseaudio not found" >&2; return 1; }
  # An environment of its own: no display and no session bus to reach. A server that
  # finds another PulseAudio on the same session bus quits right after it has opened
  # its socket.
  env -i PATH="$PATH" HOME="$services_work" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit -n \
    --load="module-null-sink sink_name=${sink} rate=48000" \
    --load="module-native-protocol-unix socket=$services_work/pulse.sock auth-anonymous=1" \
    >"$services_work/pulse.log" 2>&1 &
  services_pids+=($!)
  # Ready once it has served a client, not when its socket appears.
  local _
  for _ in $(seq 1 100); do
    if [ -e "$services_work/pulse.sock" ] &&
      env -i PATH="$PATH" HOME="$services_work" PULSE_SERVER="unix:$services_work/pulse.sock" \
        timeout 2 pactl info >/dev/null 2>&1; then
      export PULSE_SERVER="unix:$services_work/pulse.sock"
      return 0
    fi
    sleep 0.05
  done
  echo "PulseAudio did not start:" >&2
  cat "$services_work/pulse.log" >&2
  return 1
}
