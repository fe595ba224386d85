#!/usr/bin/env bash
# Compiles the Windows-only sources with Debian's MinGW-w64 cross compiler, so that code which
# only builds on Windows cannot break unseen on Linux. Compile only: nothing is linked or run.
# C++ sources get the project's warnings as errors; resource scripts go through windres.
#
# Usage: check_windows_sources.sh [--qt QT_INCLUDE_DIR] [-IDIR ...] SOURCE...
#   SOURCE: a .cpp or .rc file (the build names them in runner/CMakeLists.txt).
#   -I directories apply to both compilers.
#   --qt: the sources use Qt; there is no Qt for Windows here, so they are only parsed
#   (-fsyntax-only) against the host's Qt headers, which still catches misused Windows and
#   Qt interfaces.
set -euo pipefail

qt_include=
if [ "${1:-}" = "--qt" ]; then
  qt_include=${2:?"--qt needs the Qt include directory"}
  shift 2
fi
includes=()
while [ $# -gt 0 ] && [ "${1#-I}" != "$1" ]; do
  includes+=("$1")
  shift
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--qt QT_INCLUDE_DIR] [-IDIR ...] SOURCE..." >&2
  exit 2
fi

cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++}
windres=${MINGW_WINDRES:-x86_64-w64-mingw32-windres}
for tool in "$cxx" "$windres"; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_windows_sources: $tool not found; install mingw-w64 (scripts/setup.sh does)" >&2
    exit 1
  fi
done

# The definitions the build gives every Windows target (quib_common), and its warnings.
defines=(-DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN)
cxxflags=(-std=c++20 -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
if [ -n "$qt_include" ]; then
  cxxflags+=(-fsyntax-only -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_KEYWORDS)
  for module in "" QtCore QtGui QtWidgets; do cxxflags+=(-isystem "$qt_include/$module"); done
else
  cxxflags+=(-c)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checked=0
failed=0
for source in "$@"; do
  path=$source
  out="$work/$checked"
  checked=$((checked + 1))
  if [ ! -f "$source" ]; then
    echo "FAIL $path: no such file"
    failed=$((failed + 1))
    continue
  fi
  case "$path" in
    *.cpp) command=("$cxx" "${cxxflags[@]}" "${defines[@]}" "${includes[@]}" "$source" -o "$out.o") ;;
    *.rc) command=("$windres" "${defines[@]}" "${includes[@]}" -O coff -i "$source" -o "$out.res") ;;
    *)
      echo "FAIL $path: neither a .cpp nor a .rc file"
      failed=$((failed + 1))
      continue
      ;;
  esac
  if "${command[@]}"; then
    echo "ok   $path"
  else
    echo "FAIL $path"
    failed=$((failed + 1))
  fi
done

echo "$((checked - failed)) of $checked Windows sources compile"
[ "$failed" -eq 0 ]
