#!/usr/bin/env bash
# Installs every Debian package that building, running and testing QUIB needs.
# Idempotent: prints nothing and installs nothing when all packages are present.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libsqlitecpp-dev libsqlite3-dev libsdl2-dev
  libx11-dev libxi-dev libxtst-dev libxdamage-dev libxcb1-dev libxcb-xinput-dev
  libfontconfig-dev
  # raw mouse on Wayland: Qt's Wayland platform, its native handles (private QPA header),
  # and the relative-pointer protocol's XML with the scanner that turns it into code
  qt6-wayland qt6-base-private-dev libwayland-dev libwayland-bin wayland-protocols
  # fonts the app looks for at run time
  fonts-roboto fonts-material-design-icons-iconfont fonts-dejavu-core
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool imagemagick
  # a headless Wayland compositor for the raw polling tests on Wayland
  sway xwayland x11-xserver-utils
  pulseaudio pulseaudio-utils sox openssl python3
  # the Windows build: compile checks, and the raw mouse capture run under Wine
  mingw-w64 wine64
  # the format check
  clang-format
  # the codec's fuzz targets (libFuzzer with ASan and UBSan)
  clang libclang-rt-14-dev
  # reading and driving the app through AT-SPI, as assistive technology does
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0
  # the desktop entry and metainfo checks, the .deb's library dependencies, the icon's PNGs
  desktop-file-utils appstream dpkg-dev librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run this script as root (or with sudo)" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
