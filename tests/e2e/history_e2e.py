#!/usr/bin/python3
"""End-to-end run of the result history with the real quib.

Two latency sessions (Visual + Mouse and Visual + Keyboard) are played by the
reaction robot, then one Raw polling run at 1000 Hz is made through the
accessibility bus; each quib is stopped as a user would close it. A third quib,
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

SESSION_LINE = re.compile(r"^session (\d+): (.+): ([\d ]+)$")


def average_ms(reactions):
    """The average as the results view rounds it: to a whole millisecond, a half up."""
    return math.floor(sum(reactions) / len(reactions) + 0.5)


def play_latency_sessions(robot, quib, home):
    """Runs the robot for two sessions; answers [(session, title, reactions)]."""
    played = subprocess.run([robot, quib, "--rounds", "2", "--home", home], capture_output=True, text=True,
                            timeout=240)
    sys.stdout.write(played.stdout)
    sys.stderr.write(played.stderr)
    if played.returncode != 0:
        raise RuntimeError(f"the reaction robot failed ({played.returncode})")
    sessions = []
    for line in played.stdout.splitlines():
        if match := SESSION_LINE.match(line):
            sessions.append((int(match.group(1)), match.group(2), [int(v) for v in match.group(3).split()]))
    return sessions


def shown_rows(quib, needle):
    """Names on the screen that hold the text needle."""
    return [name for name in quib.names() if name and needle in name]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--robot", required=True)
    parser.add_argument("--inject", required=True)
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-history-e2e-") as home:
        sessions = play_latency_sessions(args.robot, args.quib, home)
        checks.check(len(sessions) == 4, f"the robot played two sessions of two variants: {len(sessions)} results")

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
            for session, title, reactions in sessions:
                average = average_ms(reactions)
                rows = wait_for(lambda: [r for r in shown_rows(quib, title) if f"{average} ms" in r] or None, 5,
                                f"{title} at {average} ms") if reactions else None
                checks.check(bool(rows), f"session {session}, {title}, average {average} ms is listed: {rows}")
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
