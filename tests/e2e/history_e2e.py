#!/usr/bin/python3
"""End-to-end run of the result history with the real quib.

Two latency sessions (Visual + Mouse and Visual + Keyboard) are played by the
reaction robot, each in a quib of its own and with a reaction delay of its own,
then one Raw polling run at 1000 Hz is made through the accessibility bus; each
quib is stopped as a user would close it. A third quib,
started on the same data, must list every one of those results on its History
screen with the figures their results views showed. Exits 77 (skipped) without a
display.
"""

import argparse
import math
import re
import subprocess
import sys
import tempfile

from polling_e2e import open_polling_screen, raw_availability, run_once
from quib_atspi import SKIPPED, Checks, Quib, start, wait_for

SESSION_LINE = re.compile(r"^session \d+: (.+): ([\d ]+)$")
# A result's row as the History screen names it: "16 Dec 2026 10:27:29 · Visual + Mouse · 201 ms".
LATENCY_ROW = re.compile(r"^.+ \u00b7 (Visual \+ (?:Mouse|Keyboard)) \u00b7 (\d+) ms$")
# The robot's reaction delay in each session: far enough apart to tell the sessions by their figures.
SESSION_DELAYS_MS = [150, 260]


def average_ms(reactions):
    """The average as the results view rounds it: to a whole millisecond, a half up."""
    return math.floor(sum(reactions) / len(reactions) + 0.5)


def play_latency_session(robot, quib, home, delay_ms):
    """Runs the robot for one session in a quib of its own; answers [(title, average)] in the order played."""
    played = subprocess.run([robot, quib, "--rounds", "1", "--delay-ms", str(delay_ms), "--home", home],
                            capture_output=True, text=True, timeout=180)
    sys.stdout.write(played.stdout)
    sys.stderr.write(played.stderr)
    if played.returncode != 0:
        raise RuntimeError(f"the reaction robot failed ({played.returncode})")
    return [(match.group(1), average_ms([int(v) for v in match.group(2).split()]))
            for line in played.stdout.splitlines() if (match := SESSION_LINE.match(line))]


def shown_rows(quib, needle):
    """Names on the screen that hold the text needle."""
    return [name for name in quib.names() if name and needle in name]


def latency_rows(quib):
    """The latency results the History screen lists, as [(title, average)] in the order shown."""
    return [(m.group(1), int(m.group(2))) for name in quib.names() if name and (m := LATENCY_ROW.match(name))]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--robot", required=True)
    parser.add_argument("--inject", required=True)
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-history-e2e-") as home:
        played = [play_latency_session(args.robot, args.quib, home, delay) for delay in SESSION_DELAYS_MS]
        checks.check([len(results) for results in played] == [2, 2],
                     f"the robot played two sessions of two variants: {played}")

        quib = Quib(atspi, args.quib, home)
        try:
            quib.focus()
            open_polling_screen(quib)
            unavailable = raw_availability(quib)
            polling = None if unavailable else run_once(quib, args.inject, "Raw", 1000, keep_results=True)
            checks.check(polling is not None and polling["detected"] is not None,
                         f"the polling run has results: {unavailable or polling}")
        finally:
            quib.stop()

        quib = Quib(atspi, args.quib, home)
        try:
            quib.focus()
            quib.press("History")
            wait_for(lambda: quib.find("Latency"), 10, "the History screen")
            # Newest first: the second session's variants, then the first's, each session's in the order they ran
            # or the other way; the figures tell the sessions apart.
            expected = sorted(played[1]) + sorted(played[0])
            try:
                rows = wait_for(lambda: (r := latency_rows(quib)) and len(r) >= 4 and r, 5, "four latency rows")
            except RuntimeError:
                rows = latency_rows(quib)
            shown = sorted(rows[:2]) + sorted(rows[2:4])
            checks.check(len(rows) == 4 and shown == expected,
                         f"both sessions are listed with their averages, newest first: {rows} (played {played})")
            quib.press("Polling Rate")
            if polling and polling["detected"] is not None:
                rate = f"{polling['detected']} Hz"
                rows = wait_for(lambda: shown_rows(quib, rate) or None, 5, f"the polling run at {rate}")
                checks.check(bool(rows), f"the polling run at {rate} is listed: {rows}")
        except RuntimeError as error:
            checks.check(False, str(error))
        finally:
            quib.stop()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
