#!/usr/bin/env bash
# Builds the .deb from the build tree given, installs it with apt as a user would, checks
# that every file landed in its standard place, starts the installed quib the way its menu
# entry does and reads its home screen through AT-SPI, then removes the package again and
# checks that nothing of it is left. Exits 77 (skipped) when it cannot run here.
#   deb_install_test.sh <build dir> <source dir>
set -euo pipefail
build=$1
source=$2
app_id=com.example.zarvo.quib

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root"
  exit 77
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no X display (run under scripts/with_test_services.sh)"
  exit 77
fi
# One package test at a time on this machine: several build trees may run it at once.
exec 9>/run/lock/quib-deb-install-test.lock
flock -w 240 9 || { echo "FAIL  another package test held the lock for 4 minutes"; exit 1; }
if dpkg-query -W -f='${db:Status-Status}' quib 2>/dev/null | grep -qx installed; then
  echo "SKIP: a quib package is already installed on this machine; leaving it alone"
  exit 77
fi

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 quib >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    failed=1
  fi
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" || {
  cat "$work/cpack.log"
  exit 1
}
debs=("$work"/quib_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL  cpack wrote no quib_*.deb"; cat "$work/cpack.log"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libsdl2 libsqlite3 libc6 qt6-qpa-plugins fonts-roboto; do
  check "the package depends on $library" grep -q "$library" <<<"$depends"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log"
  exit 1
}
installed=yes

for file in /usr/bin/quib /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/quib.svg; do
  check "$file is installed" test -f "$file"
done
for size in 16 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/quib.png
  check "$icon is installed at ${size}x${size}" \
    test "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}"
done
check "the installed quib runs without missing libraries" \
  bash -c '! ldd /usr/bin/quib | grep -q "not found"'

# Start quib the way the menu entry does: its Exec command, looked up on PATH.
exec_command=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop)
launched=$(command -v "$exec_command" || true)
check "the menu entry's Exec ($exec_command) finds /usr/bin/quib" test "$launched" = /usr/bin/quib
if [ -n "$launched" ]; then
  check "the installed quib shows its home screen over AT-SPI" \
    /usr/bin/python3 "$source/tests/e2e/home_screen_check.py" --quib "$launched"
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 quib >"$work/apt.log" 2>&1 || cat "$work/apt.log"
installed=no
check "apt-get remove removes /usr/bin/quib" test ! -e /usr/bin/quib
for file in /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/quib.png; do
  check "apt-get remove removes $file" test ! -e "$file"
done
check "dpkg no longer lists quib as installed" \
  bash -c "! dpkg-query -W -f='\${db:Status-Status}' quib 2>/dev/null | grep -qx installed"
exit $failed
