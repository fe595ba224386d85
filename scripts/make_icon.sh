#!/usr/bin/env bash
# Renders quib's application icon (packaging/linux/icons/quib.svg: a "Q" that doubles as a
# target on the app's purple-to-pink gradient) into the PNG sizes the Linux desktop installs
# (packaging/linux/icons/quib-<size>.png) and runner/resources/quib.ico with the sizes Windows
# asks for. The outputs are committed; run this again only after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
svg=packaging/linux/icons/quib.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$svg" -o "$work/quib-$size.png"
  # Strip the time stamps so that re-running the script changes nothing when the drawing did not.
  convert "$work/quib-$size.png" -strip -define png:exclude-chunks=date,time \
    "packaging/linux/icons/quib-$size.png"
done
convert "$work/quib-256.png" "$work/quib-64.png" "$work/quib-48.png" "$work/quib-32.png" \
  "$work/quib-24.png" "$work/quib-16.png" runner/resources/quib.ico
identify runner/resources/quib.ico packaging/linux/icons/quib-*.png
