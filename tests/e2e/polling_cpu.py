#!/usr/bin/python3
"""Prints the CPU time quib uses during 8000 Hz runs of the polling screen.

Runs the real quib (any build: pass its binary with --quib) under the current X
display, starts 10 s runs in each mode of --modes (Raw by default) and injects XTest
motion at 8000 Hz for 9 s of each.
Two figures per run, from quib's utime + stime in /proc/PID/stat:
  capture: from the running view's first appearance to the end of the injection,
           all inside the run (counting reports only);
  to results: from START until the results view is shown (also building and
           drawing the results).
Usage (under scripts/with_test_services.sh):
  polling_cpu.py --quib build/release/runner/quib --inject build/release/tests/e2e/xtest_motion [--runs 3]
                 [--modes Raw,Framework]
scripts/measure_polling_cpu.sh runs it with the release build. Ends with a "row: " line for
the Raw mode's median.
Exits 77 (skipped) without a display.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from polling_e2e import back_to_setup, open_polling_screen, raw_availability, start_run, wait_for_results
from quib_atspi import SKIPPED, Quib, start

RATE = 8000
RUN_SECONDS = 10
INJECT_MS = 9000


def one_run(quib, inject, mode):
    # Over the window, as a user's mouse would be: the toolkit's own pointer handling
    # is part of the cost (and the only source of events in Framework mode).
    x, y = quib.centre()
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    cpu_start = quib.cpu_seconds()
    start_run(quib, RUN_SECONDS, mode)
    cpu_before = quib.cpu_seconds()
    wall_before = time.monotonic()
    sent = subprocess.run([inject, str(RATE), str(INJECT_MS)], check=True, capture_output=True, text=True)
    capture_cpu = quib.cpu_seconds() - cpu_before
    capture_wall = time.monotonic() - wall_before
    wait_for_results(quib)
    total_cpu = quib.cpu_seconds() - cpu_start
    back_to_setup(quib)
    return capture_cpu, capture_wall, total_cpu, sent.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--inject", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--modes", default="Raw", help="comma-separated input modes, each measured in turn")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    shares = {}
    with tempfile.TemporaryDirectory(prefix="quib-cpu-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            quib.focus()
            open_polling_screen(quib)
            unavailable = raw_availability(quib)
            for mode in args.modes.split(","):
                if mode == "Raw" and unavailable:
                    print(f"raw input unavailable: {unavailable}")
                    return 1
                shares[mode] = []
                for run in range(1, args.runs + 1):
                    cpu, wall, total, sent = one_run(quib, args.inject, mode)
                    shares[mode].append(100 * cpu / wall)
                    print(f"{mode} run {run}: capture {cpu:.2f} s CPU over {wall:.2f} s "
                          f"({100 * cpu / wall:.1f}% of one core); START to results {total:.2f} s CPU; "
                          f"injector: {sent}")
        finally:
            quib.stop()
    for mode, values in shares.items():
        print(f"{mode}: median during capture at {RATE} Hz: {statistics.median(values):.1f}% of one core")
    # The machine's load matters when two builds are compared one after the other.
    load = os.getloadavg()[0]
    if "Raw" in shares:
        values = shares["Raw"]
        print(f"row: quib's CPU while counting {RATE} Hz in Raw mode: median {statistics.median(values):.1f}% "
              f"of one core ({len(values)} runs, load average {load:.2f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
