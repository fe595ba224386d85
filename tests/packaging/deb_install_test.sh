#!/usr/bin/env bash
# Builds the .deb from the build tree given and checks its dependencies and that every file
# is in its standard place. Then, as root on a display: installs it with apt as a user would,
# starts the installed quib the way its menu entry does and reads its home screen through
# AT-SPI, removes the package again and checks that nothing of it is left. Exits 77 (skipped)
# when it cannot install here.
#   deb_install_test.sh <build dir> <source dir>
set -euo pipefail
build=$1
source=$2
app_id=com.example.zarvo.quib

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
for library in libqt6widgets6 libqt6network6 libsdl2 libsqlite3 libc6 qt6-qpa-plugins fonts-roboto; do
  check "the package depends on $library" grep -q "$library" <<<"$depends"
done

# What the package lays down, unpacked into a scratch root.
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/quib usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/quib.svg; do
  check "the package holds /$file" test -f "$work/root/$file"
done
for size in 16 24 32 48 64 128 256; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/quib.png
  check "the package holds /$icon at ${size}x${size}" \
    test "$(identify -format '%wx%h' "$work/root/$icon" 2>/dev/null)" = "${size}x${size}"
done

skip_install=""
if [ "$(id -u)" -ne 0 ]; then
  skip_install="installing the package needs root"
elif [ -z "${DISPLAY:-}" ]; then
  skip_install="no X display to start the installed quib on (run under scripts/with_test_services.sh)"
else
  # One install at a time on this machine: several build trees may run this test at once.
  exec 9>/run/lock/quib-deb-install-test.lock
  flock -w 240 9 || { echo "FAIL  another package test held the lock for 4 minutes"; exit 1; }
fi
if [ -z "$skip_install" ] && dpkg-query -W -f='${db:Status-Status}' quib 2>/dev/null | grep -qx installed; then
  skip_install="a quib package is already installed on this machine; leaving it alone"
fi
if [ -n "$skip_install" ]; then
  [ $failed -eq 0 ] || exit 1
  echo "SKIP: $skip_install"
  exit 77
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log"
  exit 1
}
installed=yes

check "/usr/bin/quib and the desktop entry are installed" \
  test -x /usr/bin/quib -a -f /usr/share/applications/$app_id.desktop
check "the installed quib runs without missing libraries" \
  bash -c '! ldd /usr/bin/quib | grep -q "not found"'
module=$(dpkg -L quib | grep '/libquib_network_http\.so$' || true)
check "the network module the update check loads is installed with its libraries" \
  bash -c '[ -n "$1" ] && test -f "$1" && ! ldd "$1" | grep -q "not found"' _ "$module"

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
