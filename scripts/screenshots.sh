#!/usr/bin/env bash
# Takes the pictures of every screen, one folder per screen, each under a private Xvfb:
#   bash scripts/screenshots.sh [output-dir] [part ...]     (default: docs/screenshots, every part)
# Parts:
#   home       the home screen at 1280 x 800 and at the narrowest window
#   latency    every view of the latency screen as a robot plays a session (latency_screenshots.sh)
#   memory     every view of the memory screen as a robot plays five rounds (memory_screenshots.sh)
#   precision  every view of the precision screen as a robot plays it (precision_screenshots.sh)
#   polling    setup, running and results of runs fed with XTest motion, the device choice with
#              two XTest devices, and the results with both charts at 125, 1000 and 8000 Hz
#              (simulated raw runs, polling_results_figures)
#   history    the history screen's states over an in-memory history, drawn offscreen
#              (history_screen_figures --screenshots)
#   settings   the settings screen
#   about      the about screen's states (opened, checking, up to date, new version with
#              history, error), the update check answered by our HTTPS test server on 127.0.0.1
# Builds first when needed. Positions are in window coordinates of the
# 1280 x 800 window; steps for a screen's inner views sit beside its entry below.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(home latency memory precision polling history settings about)
for part in "${parts[@]}"; do
  case "$part" in
    home | latency | memory | precision | polling | history | settings | about) ;;
    *) echo "screenshots: unknown part '$part'" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quib xtest_motion quib_test_host latency_robot memory_robot \
  precision_robot polling_results_figures history_screen_figures >/dev/null

source scripts/test_services.sh
data=$(mktemp -d /tmp/quib-shots.XXXXXX)
quib_pid=""
server_pid=""
cleanup() {
  [ -n "$quib_pid" ] && kill "$quib_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  # Only these two: a plain wait would also wait for the display server, which
  # stop_services ends.
  for pid in $quib_pid $server_pid; do wait "$pid" 2>/dev/null || true; done
  stop_services
  rm -rf "$data"
}
trap cleanup EXIT
start_xvfb 70

# Starts the program with its arguments and finds its window (X, Y, WIDTH, HEIGHT).
start_app() {
  XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" SDL_AUDIODRIVER=dummy "$@" >"$data/quib.log" 2>&1 &
  quib_pid=$!
  window=""
  for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --pid "$quib_pid" --name '^quib$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "screenshots: quib did not open its window" >&2; cat "$data/quib.log" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  sleep 1.0
}
stop_app() { kill "$quib_pid"; wait "$quib_pid" 2>/dev/null || true; quib_pid=""; }

click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-0.6}"; }
key() { xdotool key --window "$window" "$1"; sleep "${2:-0.6}"; }
shot() { mkdir -p "$(dirname "$out/$1")"; import -window "$window" "$out/$1.png"; echo "$out/$1.png"; }
# Card buttons (OPEN) and the two buttons at the top right, at 1280 x 800.
open_polling() { click 1117 496; }
open_settings() { click 1134 42; }
open_about() { click 1225 42; }

home_shots() {
  start_app ./build/release/runner/quib
  shot home/home
  # The narrowest window: cards in one column, footer in one row.
  xdotool windowsize "$window" 600 500; sleep 0.8
  shot home/home-narrow
  stop_app
}

polling_shots() {
  start_app ./build/release/runner/quib
  open_polling; shot polling/polling-setup; key Escape
  # Runs fed with XTest motion (1000 Hz) over the running view: chips 3s and Framework,
  # START; a Framework run mid-way, then a Raw run to its results.
  inject() { xdotool mousemove $((X + 640)) $((Y + 300)); ./build/release/tests/e2e/xtest_motion 1000 "$1" >/dev/null & }
  open_polling; click 551 385 0.2; click 728 478 0.2; click 640 568 0.2
  inject 1500; sleep 1.2; shot polling/polling-running-framework; wait $!; key Escape
  open_polling; click 551 385 0.2; click 621 478 0.2; click 640 568 0.2
  inject 3300; sleep 1.2; shot polling/polling-running-raw; wait $!; sleep 0.8; shot polling/polling-results-xtest
  key s; click 640 568 0.2; sleep 3.4; shot polling/polling-not-enough-data
  stop_app
  # Two devices moving at once: the device choice, and the result of one chosen device.
  local devices=0
  /usr/bin/python3 tests/e2e/polling_devices_e2e.py --quib ./build/release/runner/quib \
    --inject ./build/release/tests/e2e/xtest_motion --screenshots "$out/polling" >/dev/null || devices=$?
  [ "$devices" -eq 0 ] || echo "screenshots: the device choice run ended with $devices (77: skipped)" >&2
  # The whole results view with both charts, for simulated raw runs at three rates.
  QT_QPA_PLATFORM=offscreen ./build/release/tests/bench/polling_results_figures --screenshots "$out/polling" |
    sed -n 's/^saved //p'
}

history_shots() {
  # Populated, filtered, details, both questions, polling, empty and the smallest window.
  QT_QPA_PLATFORM=offscreen ./build/release/tests/bench/history_screen_figures --screenshots "$out/history" |
    sed -n 's/^saved //p'
}

settings_shots() {
  start_app ./build/release/runner/quib
  open_settings; sleep 0.5; shot settings/settings
  stop_app
}

about_shots() {
  # Our HTTPS test server with a certificate authority made for this run, which only the
  # test host trusts; it reads its routes again for every request.
  server_dir="$data/server"
  mkdir -p "$server_dir" "$out/about"
  routes() { printf '%s' "$1" >"$server_dir/routes.new"; mv "$server_dir/routes.new" "$server_dir/routes.json"; }
  routes '{}'
  python3 tests/support/https_test_server.py "$server_dir" "$server_dir/routes.json" >"$server_dir/log" &
  server_pid=$!
  for _ in $(seq 1 300); do grep -q '^PORT ' "$server_dir/log" && break; sleep 0.1; done
  port=$(sed -n 's/^PORT //p' "$server_dir/log")
  [ -n "$port" ] || { echo "screenshots: the HTTPS test server did not start" >&2; exit 1; }
  start_app ./build/release/tests/e2e/quib_test_host \
    --manifest-url "https://127.0.0.1:$port/apps/quib/quib_versions.json" --trust-ca "$server_dir/ca.pem"
  manifest() {
    routes "{\"/apps/quib/quib_versions.json\": {\"headers\": {\"Content-Type\": \"application/json\"},
      \"delay\": ${2:-0}, \"body\": $(printf '%s' "$1" | python3 -c 'import json, sys; print(json.dumps(sys.stdin.read()))')}}"
  }
  check() { click 518 574 0.1; xdotool mousemove $((X + 1200)) $((Y + 700)); sleep "${1:-1.2}"; }
  history='"changelog": {"0.1.0": "First release: latency, polling rate, precision and memory tests.",
    "0.1.2": "Update check, version history and links on the about screen.",
    "0.1.1": "Audio sample rate and buffer size in the settings, kept between starts."}'

  open_about; sleep 0.6; shot about/about-opened
  manifest '{"linux": {"version": "0.1.2"}}' 3
  check 0.8; shot about/about-checking; sleep 3.0; shot about/about-up-to-date
  manifest "{$history, \"linux\": {\"version\": \"0.1.3\", \"url\": \"https://zarvo.example.com/quib/0.1.3\"}}"
  # Scrolled down so that the status line and the whole history show.
  check; xdotool mousemove $((X + 640)) $((Y + 400)) click 5 click 5 click 5 click 5 click 5; sleep 0.5
  xdotool mousemove $((X + 1200)) $((Y + 700)); sleep 0.3; shot about/about-new-version
  xdotool mousemove $((X + 640)) $((Y + 400)) click 4 click 4 click 4 click 4 click 4; sleep 0.3
  routes '{}'
  check; shot about/about-error
  stop_app
}

# The latency, memory and precision views come from robots that play the screen in the
# real quib, each script under a display of its own.
# A part whose robot fails is reported at the end; the other parts are still taken.
failed=()
for part in "${parts[@]}"; do
  case "$part" in
    home) home_shots ;;
    polling) polling_shots ;;
    history) history_shots ;;
    settings) settings_shots ;;
    about) about_shots ;;
    latency) bash scripts/latency_screenshots.sh "$out/latency" || failed+=(latency) ;;
    memory) bash scripts/memory_screenshots.sh "$out/memory" || failed+=(memory) ;;
    precision) bash scripts/precision_screenshots.sh "$out/precision" || failed+=(precision) ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "screenshots: these parts failed, their pictures may be incomplete: ${failed[*]}" >&2
  exit 1
fi
