#!/usr/bin/env bash
# Builds the standard codec's libFuzzer targets (clang, ASan + UBSan: the fuzz preset),
# replays the seed corpus in tests/fuzz/corpus/, fuzzes each target for its share of
# FUZZ_SECONDS (default 60) under a memory limit of FUZZ_RSS_MB (default 1024), and prints
# figures: inputs run, crashes and peak memory per target, then the peak memory of decoding
# crafted inputs of growing size. Fails on any crash; a crash input is kept in build/fuzz/
# and belongs in the target's corpus together with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
rss_mb=${FUZZ_RSS_MB:-1024}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

targets=(fuzz_decode_value fuzz_decode_method_call fuzz_decode_envelope)
per_target=$((seconds / ${#targets[@]}))
[ "$per_target" -ge 1 ] || per_target=1
work=build/fuzz/work
artifacts=build/fuzz/crashes
rm -rf "$work"
mkdir -p "$work" "$artifacts"
failed=0

printf '%-26s %10s %8s %8s %12s\n' target "inputs run" crashes "new" "peak RSS MB"
for target in "${targets[@]}"; do
  binary=build/fuzz/tests/fuzz/$target
  seeds=tests/fuzz/corpus/$target
  log=$work/$target.log
  # Every seed once, as it is in the repository.
  if ! "$binary" -rss_limit_mb="$rss_mb" "$seeds"/* >"$log.replay" 2>&1; then
    echo "$target: a seed input fails (see $log.replay)" >&2
    failed=1
    continue
  fi
  # Then fuzz from a copy, so that the repository's corpus stays small.
  mkdir -p "$work/$target"
  cp "$seeds"/* "$work/$target"/
  crashed=0
  # No single allocation may come near the limit: inputs are at most 4 KiB.
  "$binary" -max_total_time="$per_target" -rss_limit_mb="$rss_mb" -malloc_limit_mb=16 -max_len=4096 \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work/$target" >"$log" 2>&1 || crashed=1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  found=$(($(ls "$work/$target" | wc -l) - $(ls "$seeds" | wc -l)))
  printf '%-26s %10s %8s %8s %12s\n' "$target" "${runs:-?}" "$crashed" "$found" "${peak:-?}"
  if [ "$crashed" -ne 0 ]; then
    echo "$target: crash; input kept in $artifacts/ (see $log)" >&2
    failed=1
  fi
done

echo "(peak RSS includes AddressSanitizer's quarantine of freed memory, 256 MB by default)"

# Peak memory against input size: lists nested 60 deep, each announcing as many
# elements as bytes follow it, and one flat list of nulls.
python3 - "$work" build/fuzz/tests/fuzz/fuzz_decode_value "$rss_mb" <<'PY'
import os, resource, subprocess, sys
work, binary, rss_mb = sys.argv[1], sys.argv[2], sys.argv[3]

def leb(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)

def nested(size, levels=60):
    out = bytearray()
    for _ in range(levels):
        out += b"\x07" + leb(max(0, size - len(out) - 6))
    return bytes(out) + bytes(size - len(out))

def flat(size):
    head = b"\x07" + leb(size)
    return head + bytes(size - len(head))

print("\n%-14s %12s %14s" % ("input", "bytes", "peak RSS MB"))
for name, make in (("nested lists", nested), ("flat list", flat)):
    for size in (16 << 10, 256 << 10, 4 << 20):
        path = os.path.join(work, "%s-%d" % (name.replace(" ", "_"), size))
        with open(path, "wb") as f:
            f.write(make(size))
        pid = os.fork()
        if pid == 0:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.dup2(devnull, 2)
            os.execv(binary, [binary, "-rss_limit_mb=" + rss_mb, path])
        _, status, usage = os.wait4(pid, 0)
        code = os.waitstatus_to_exitcode(status)
        print("%-14s %12d %14.1f%s" % (name, size, usage.ru_maxrss / 1024, "" if code == 0 else "  (exit %d)" % code))
PY
exit "$failed"
