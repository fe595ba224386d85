#!/usr/bin/env bash
# Starts quib under Xvfb, opens each screen and writes one PNG per screen.
#   bash scripts/screenshots.sh [output-dir]     (default: screenshots/)
# Builds first when needed. Positions are in window coordinates of the
# 1280 x 800 window; steps for a screen's inner views sit beside its entry below.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshots}")
mkdir -p "$out"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quib xtest_motion >/dev/null

source scripts/test_services.sh
data=$(mktemp -d /tmp/quib-shots.XXXXXX)
quib_pid=""
cleanup() {
  [ -n "$quib_pid" ] && kill "$quib_pid" 2>/dev/null || true
  wait "$quib_pid" 2>/dev/null || true
  stop_services
  rm -rf "$data"
}
trap cleanup EXIT
start_xvfb 70

XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" SDL_AUDIODRIVER=dummy ./build/release/runner/quib >"$data/quib.log" 2>&1 &
quib_pid=$!
window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --onlyvisible --name '^quib$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "screenshots: quib did not open its window" >&2; cat "$data/quib.log" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"   # X, Y, WIDTH, HEIGHT

click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-0.6}"; }
key() { xdotool key --window "$window" "$1"; sleep "${2:-0.6}"; }
shot() { import -window "$window" "$out/$1.png"; echo "$out/$1.png"; }

sleep 1.0
shot home
# Card buttons (OPEN) and the two buttons at the top right, at 1280 x 800.
open_latency() { click 163 496; }
open_memory() { click 481 496; }
open_precision() { click 799 496; }
open_polling() { click 1117 496; }
open_settings() { click 1134 42; }
open_about() { click 1225 42; }

open_latency; shot latency_idle; key Escape
open_memory; shot memory_setup; key Escape
open_precision; shot precision_setup; key Escape
open_polling; shot polling_setup; key Escape
# Polling runs fed with XTest motion (1000 Hz) over the running view: chips 3s and
# Framework, START; a Framework run mid-way, then a Raw run to its results.
inject() { xdotool mousemove $((X + 640)) $((Y + 300)); ./build/release/tests/e2e/xtest_motion 1000 "$1" >/dev/null & }
open_polling; click 551 385 0.2; click 728 478 0.2; click 640 568 0.2
inject 1500; sleep 1.2; shot polling_running_framework; wait $!; key Escape
open_polling; click 551 385 0.2; click 621 478 0.2; click 640 568 0.2
inject 3300; sleep 1.2; shot polling_running; wait $!; sleep 0.8; shot polling_results
key s; click 640 568 0.2; sleep 3.4; shot polling_not_enough_data; key Escape
open_settings; sleep 0.5; shot settings; key Escape
open_about; sleep 0.5; shot about; key Escape

# The narrowest window: cards in one column, footer in one row.
xdotool windowsize "$window" 600 500; sleep 0.8
shot home_narrow
