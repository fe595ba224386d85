#!/usr/bin/env bash
# Starts quib with its accessibility bridge on a private D-Bus session and runs the
# AT-SPI check against it.  Usage: run_accessibility_check.sh QUIB_BINARY
set -euo pipefail
quib=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then echo "no X display; skipped"; exit 77; fi
exec dbus-run-session -- bash -c '
  set -euo pipefail
  data=$(mktemp -d)
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" "$1" >"$data/quib.log" 2>&1 &
  app=$!
  status=0
  /usr/bin/python3 "$2/accessibility_check.py" || status=$?
  kill "$app" "$bus" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$data"
  exit $status
' bash "$quib" "$here" 2> >(grep -v -e "Failed to set fd limit" -e "Activating service" -e "Successfully activated" -e "SpiRegistry daemon" >&2)
