#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as .clang-format says.
# Changes nothing; prints clang-format's complaints and the files that need formatting.
#   bash scripts/check_format.sh [SOURCE_ROOT]
# To format a file: clang-format -i FILE
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "check_format: $format not found; install clang-format (scripts/setup.sh does)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
else
  # A source tree without git (an unpacked archive): every source of the project's folders.
  mapfile -t files < <(find app runner zembrix tests -name '*.h' -o -name '*.cpp' | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check_format: no sources found under $PWD" >&2
  exit 1
fi

# One run over every file; each complaint starts with "FILE:LINE:COLUMN: error:".
if ! complaints=$("$format" --dry-run -Werror --style=file "${files[@]}" 2>&1); then
  mapfile -t unformatted < <(printf '%s\n' "$complaints" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
  if [ ${#unformatted[@]} -eq 0 ]; then
    printf '%s\n' "$complaints" >&2
    echo "check_format: $format failed" >&2
    exit 1
  fi
  printf 'needs formatting: %s\n' "${unformatted[@]}"
  echo "check_format: ${#unformatted[@]} of ${#files[@]} files are not formatted (clang-format -i FILE)"
  exit 1
fi
echo "check_format: all ${#files[@]} files are formatted"
