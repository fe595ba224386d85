#!/usr/bin/env bash
# Saves one picture per view of the precision screen (setup, running with a target,
# results, no data) as a robot plays it in the real quib under a private Xvfb.
#
#   bash scripts/precision_screenshots.sh [output-dir]    (default: docs/screenshots/precision)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots/precision}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target quib precision_robot >/dev/null

if [ -z "${QUIB_IN_SERVICES:-}" ]; then
  QUIB_IN_SERVICES=1 exec bash scripts/with_test_services.sh bash "$0" "$out"
fi

data=$(mktemp -d /tmp/quib-precision-shots.XXXXXX)
quib_pid=""
cleanup() {
  [ -n "$quib_pid" ] && kill "$quib_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
HOME="$data" XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" SDL_AUDIODRIVER=dummy \
  ./build/release/runner/quib >"$data/quib.log" 2>&1 &
quib_pid=$!
window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --onlyvisible --name '^quib$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "precision_screenshots: quib did not open its window" >&2; cat "$data/quib.log" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"   # X, Y, WIDTH, HEIGHT
shot() { import -window "$window" "$out/$1.png"; echo "$out/$1.png"; }
robot=./build/release/tests/e2e/precision_robot

sleep 1.0
# The precision card's OPEN on the 1280 x 800 home screen (as in scripts/screenshots.sh).
xdotool mousemove $((X + 799)) $((Y + 496)) click 1
sleep 0.8
shot precision-setup
# A 20 s run played by the robot, pictured as its first target shows.
"$robot" --seconds 20 --first-target-picture "$out/precision-running.png" >/dev/null
echo "$out/precision-running.png"
sleep 0.6
shot precision-results
xdotool key --window "$window" s
sleep 0.8
"$robot" --seconds 20 --leave-targets >/dev/null
sleep 0.6
shot precision-no-data
