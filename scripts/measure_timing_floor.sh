#!/usr/bin/env bash
# Prints the timing table: every row script measured for the quib of commit 9e0a7d5
# ("before") and for this tree's release build ("after"), with the bare Qt window where
# a row has one, as a Markdown table: What | before | after | bare window | goal.
#
#   bash scripts/measure_timing_floor.sh [reaction rounds]   (default 20: 100 mouse and 100
#                                                             keyboard trials per program)
#
#   BEFORE_QUIB=path   the "before" quib; by default 9e0a7d5 built in a temporary worktree
#
# Each row script prints its figures as "row: WHAT: FIGURES" lines; a WHAT that ends in
# ", bare window" goes to the bare window's column, one that ends in ", quib before" or
# ", quib after" to that build's; a row of the reaction run (which plays both builds) that
# names neither, such as the machine's own stalls beside it or the window without a
# toolkit (the floor of the machine and its display server), stands in both columns. The
# row scripts' whole output is kept in a log file (named at the end). The load average is
# printed before and after each script.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-20}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=true
launchers=()
if command -v ccache >/dev/null; then
  launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
log="$(mktemp /tmp/timing-floor.XXXXXX.log)"
rows="$(mktemp /tmp/timing-floor-rows.XXXXXX)"
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c"; done; rm -f "$rows"' EXIT

say() { echo "$*" | tee -a "$log"; }

# The "after" build, with every robot the row scripts use.
[ -f build/release/build.ninja ] || cmake --preset release "${launchers[@]}" >/dev/null
cmake --build build/release -j2 --target quib latency_robot bare_reaction_window native_reaction_window \
  memory_robot precision_robot xtest_motion >/dev/null || { echo "the release build failed" >&2; exit 1; }
after="$PWD/build/release/runner/quib"

before="${BEFORE_QUIB:-}"
if [ -z "$before" ]; then
  source_dir="$(mktemp -d /tmp/quib-before.XXXXXX)"
  cleanup+=("git worktree remove --force '$source_dir' >/dev/null 2>&1; rm -rf '$source_dir'")
  say "building the before quib (9e0a7d5) in $source_dir"
  git worktree add --detach "$source_dir" 9e0a7d5 >/dev/null 2>&1 &&
    (cd "$source_dir" && CCACHE_BASEDIR="$source_dir" cmake --preset release "${launchers[@]}" >/dev/null &&
      cmake --build build/release -j2 --target quib >/dev/null) ||
    { echo "building 9e0a7d5 failed" >&2; exit 1; }
  before="$source_dir/build/release/runner/quib"
fi
say "before: $before"
say "after:  $after"

# Runs one row script with the given environment, keeps its output in the log and its
# row lines, each tagged with the column it belongs to, in $rows.
measure() {
  local script="$1" column="$2"
  shift 2
  if [ ! -f "scripts/$script" ]; then
    say "skipped: scripts/$script does not exist"
    return
  fi
  say "== $script ($column): load average $(cut -d' ' -f1-3 /proc/loadavg)"
  local output
  output="$(env "$@" bash "scripts/$script" 2>&1)"
  local status=$?
  echo "$output" >>"$log"
  [ $status -eq 0 ] || say "$script ($column) ended with status $status (see the log)"
  local lines
  lines="$(echo "$output" | grep '^row: ' || true)"
  # The polling script's median line stands for its row where it prints none.
  if [ -z "$lines" ] && [ "$script" = measure_polling_cpu.sh ]; then
    lines="$(echo "$output" | sed -n 's/^Raw: median during capture at 8000 Hz: \(.*\)$/row: quib CPU while counting 8000 Hz in Raw mode: \1/p')"
  fi
  [ -n "$lines" ] || say "$script ($column) printed no row line"
  echo "$lines" | sed '/^$/d' | while IFS= read -r line; do printf '%s\t%s\t%s\n' "$script" "$column" "$line"; done >>"$rows"
  echo "$lines" | sed '/^$/d' | tee -a "$log" >/dev/null
  say "   load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# The reaction rows: both builds and the bare window interleaved in one run.
measure measure_latency_robot.sh both QUIB="$after" QUIB_LABEL="quib after" BEFORE_QUIB="$before" ROUNDS="$rounds"
# The other rows: before and after one right after the other.
for script in measure_memory_robot.sh measure_precision_robot.sh measure_startup.sh; do
  measure "$script" before QUIB="$before"
  measure "$script" after QUIB="$after"
done
measure measure_polling_cpu.sh before QUIB="$before" MODES=Raw
measure measure_polling_cpu.sh after QUIB="$after" MODES=Raw

goal_of() {
  # The machine's rows measure the machine beside a run, the window without a toolkit
  # what the machine and its display server allow: no goal of quib's.
  case "$2" in machine\ * | *", window without a toolkit") echo "—"; return ;; esac
  case "$1" in
    measure_latency_robot.sh) echo "mean ≤ 0.25 ms, SD ≤ 0.15 ms, no trial over 1 ms in 100" ;;
    measure_memory_robot.sh) echo "mean ≤ 2 ms, worst ≤ 5 ms" ;;
    measure_precision_robot.sh) echo "≤ 0.5 ms mean" ;;
    measure_startup.sh) echo "≤ 1.3× the bare window in both" ;;
    measure_polling_cpu.sh) echo "≤ 15 %" ;;
  esac
}

echo
echo "| What | before | after | bare window | goal |"
echo "|---|---|---|---|---|"
python3 - "$rows" <<'PY' | while IFS=$'\t' read -r script what before after bare; do
import collections, sys
table = collections.OrderedDict()
for line in open(sys.argv[1], encoding="utf-8"):
    script, column, row = line.rstrip("\n").split("\t", 2)
    what, _, figures = row[len("row: "):].partition(": ")
    for suffix, named in ((", bare window", "bare"), (", quib before", "before"), (", quib after", "after")):
        if what.endswith(suffix):
            what, column = what[: -len(suffix)], named
    cells = table.setdefault((script, what), {})
    # A row of a run that played both builds without naming one (the machine's) is both's.
    for named in ("before", "after") if column == "both" else (column,):
        cells[named] = figures
for (script, what), cells in table.items():
    print("\t".join([script, what] + [cells.get(c, "—") for c in ("before", "after", "bare")]))
PY
  echo "| $what | $before | $after | $bare | $(goal_of "$script" "$what") |"
done
echo
echo "load average now: $(cut -d' ' -f1-3 /proc/loadavg); every script's output: $log"
