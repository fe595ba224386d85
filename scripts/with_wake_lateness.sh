#!/usr/bin/env bash
# Runs a command with build/release/tests/e2e/wake_lateness beside it, and prints the
# sleeper's "row: LABEL: ..." line after the command's output: how late a 1 ms sleep woke
# up on the machine during the run. Exits with the command's status.
#
#   bash scripts/with_wake_lateness.sh LABEL COMMAND [ARGS...]
set -uo pipefail
cd "$(dirname "$0")/.."
label="$1"
shift
cmake --build --preset release --target wake_lateness >/dev/null || exit 1
figures="$(mktemp)"
trap 'rm -f "$figures"' EXIT
./build/release/tests/e2e/wake_lateness "$label" >"$figures" &
sleeper=$!
"$@"
status=$?
kill -TERM "$sleeper"
wait "$sleeper"
cat "$figures"
exit "$status"
