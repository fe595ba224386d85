#!/usr/bin/env bash
# Draws quib's application icon (a "Q" that doubles as a target on the app's purple-to-pink
# gradient) with ImageMagick and writes runner/resources/quib.ico with the sizes Windows asks
# for. The .ico is committed; run this again only to change the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 -define gradient:angle=135 gradient:'#6C63FF-#E040FB' \
  \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8,247,247,56,56" \) \
  -alpha off -compose CopyOpacity -composite -compose Over \
  -fill none -stroke white -strokewidth 26 -draw "circle 120,120 120,54" \
  -strokewidth 28 -draw "stroke-linecap round line 158,158 204,204" \
  -stroke none -fill white -draw "circle 120,120 120,98" \
  -depth 8 "$work/icon.png"
convert "$work/icon.png" -define icon:auto-resize=256,64,48,32,24,16 runner/resources/quib.ico
identify runner/resources/quib.ico
