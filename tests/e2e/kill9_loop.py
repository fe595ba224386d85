#!/usr/bin/python3
"""Kill -9 loop: raw captures of the real quib killed at random moments.

Each round starts quib (which must first bring back what the previous round's
killed capture left changed), starts a Raw polling run, waits a random time
between 0 and 3 s into it and kills quib with SIGKILL. Prints per round whether
the acceleration was back after the restart, then the totals. Exits 77 without
a display.
"""

import argparse
import random
import signal
import sys
import tempfile
import time

from capture_exit_e2e import USER, Run
from quib_atspi import SKIPPED, start


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pointer", required=True)
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--seed", type=int, default=12)
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    rng = random.Random(args.seed)
    restored = failed = killed_while_off = 0
    restore_times = []
    with tempfile.TemporaryDirectory(prefix="quib-kill9-") as tmp:
        run = Run(args, atspi, tmp)
        before = run.accel()
        run.accel(USER)
        try:
            previous = None
            for round_number in range(1, args.rounds + 2):
                started = time.monotonic()
                quib = run.quib()
                if previous is not None:
                    ok = run.wait_accel(USER, 10)
                    restore_times.append(time.monotonic() - started)
                    restored += bool(ok)
                    failed += not ok
                    print(f"round {round_number - 1:>3}: killed {previous[0]:.2f} s into the capture "
                          f"({'acceleration was off' if previous[1] else 'acceleration already back'}), "
                          f"{'restored' if ok else 'NOT RESTORED: ' + run.accel()}", flush=True)
                    if not ok:
                        run.accel(USER)
                if round_number > args.rounds:
                    quib.stop()
                    break
                run.capture(quib)
                delay = rng.uniform(0.0, 3.0)
                time.sleep(delay)
                was_off = run.accel() != USER
                killed_while_off += was_off
                quib.process.send_signal(signal.SIGKILL)
                quib.process.wait(10)
                quib.stop()
                previous = (delay, was_off)
        finally:
            run.accel(before)
    rounds = restored + failed
    print(f"kill -9 rounds: {rounds}, acceleration off at the kill: {killed_while_off}, "
          f"back after the restart: {restored} of {rounds}")
    if restore_times:
        restore_times.sort()
        print(f"restart to restored: median {restore_times[len(restore_times) // 2]:.2f} s, "
              f"max {restore_times[-1]:.2f} s (includes quib's start-up)")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
