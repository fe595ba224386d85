#!/usr/bin/python3
"""The precision screen end to end: a robot plays a 10 s run in the real quib,
finding each target in the window's pixels and pressing its centre through XTest.
The results view, read through AT-SPI, must count every press as a hit and as many
targets as the robot pressed, and quib must record each press. With --figures
(scripts/measure_precision_robot.sh) it also prints the hit rate and pointing error
as the results show them, and how quib's recorded click reactions compare with the
robot's own delay from seeing a target to pressing it.
Exits 77 (skipped) without a display; prints 'N passed, N failed' at the end."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, start, wait_for

RUN_SECONDS = 10
ROBOT_DELAY_MS = 150
LABELS = ["Targets", "Hits", "Misses", "Accuracy", "Reaction (Click)", "Reaction (Move)", "Precision (Hits)"]
SETUP_TEXTS = ["PRECISION", "Hit targets as fast and accurately as possible.", "DURATION", "10s", "20s", "30s",
               "60s", "START"]
PRESS_LINE = re.compile(r"Precision press: (hit|miss), click (\d+) ms \((-?\d+) us\), move (-?\d+) ms, "
                        r"error ([\d.]+) px$")
ROBOT_LINE = re.compile(r"press \d+: x (\d+) y (\d+) diameter (\d+) delay ([\d.]+) at (\d+)$")


def card_values(names):
    """Each card's value: the text read right after its label."""
    return {label: names[names.index(label) + 1] for label in LABELS if label in names[:-1]}


def summary(values):
    return "mean %.2f, sd %.2f, min %.2f, max %.2f" % (
        statistics.mean(values), statistics.stdev(values) if len(values) > 1 else 0.0, min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--robot", required=True)
    parser.add_argument("--figures", action="store_true", help="also print the reaction and pointing figures")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-precision-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            quib.focus()
            quib.open_card("PRECISION TEST", "START")
            names = quib.names()
            for text in SETUP_TEXTS:
                checks.check(text in names, "setup text %r is readable" % text)
            quib.press("%ds" % RUN_SECONDS)
            robot = subprocess.run([args.robot, "--seconds", str(RUN_SECONDS), "--delay-ms", str(ROBOT_DELAY_MS)],
                                   capture_output=True, text=True, timeout=60)
            print(robot.stdout, end="")
            if robot.returncode != 0:
                print(robot.stderr, end="")
            checks.check(robot.returncode == 0, "the robot played the run")
            wait_for(lambda: quib.find("RETRY") or quib.find("Back"), 10, "the results view")
            names = quib.names()
        finally:
            quib.stop()
        with open(os.path.join(workdir, "quib.log")) as log:
            lines = [m for line in log if (m := PRESS_LINE.search(line.strip()))]

    robot_presses = [m for line in robot.stdout.splitlines() if (m := ROBOT_LINE.match(line))]
    cards = card_values(names)
    for label in LABELS:
        checks.check(label in cards, "card %r is readable with its value (%s)" % (label, cards.get(label)))
    checks.check("RETRY" in names, "RETRY is readable")
    checks.check(len(robot_presses) >= 5, "the robot pressed at least 5 targets (%d)" % len(robot_presses))
    checks.check(cards.get("Targets") == str(len(robot_presses)),
                 "Targets %s matches the robot's %d presses" % (cards.get("Targets"), len(robot_presses)))
    checks.check(cards.get("Hits") == cards.get("Targets"), "every press is a hit (Hits %s)" % cards.get("Hits"))
    checks.check(cards.get("Misses") == "0", "no misses (%s)" % cards.get("Misses"))
    checks.check(cards.get("Accuracy") == "100.0%", "accuracy 100.0%% (%s)" % cards.get("Accuracy"))
    checks.check(len(lines) == len(robot_presses), "quib recorded %d presses" % len(lines))
    if len(lines) != len(robot_presses):
        for m in lines:
            print("quib: " + m.group(0))

    if args.figures and lines and len(lines) == len(robot_presses):
        errors_px = [float(m.group(5)) for m in lines]
        recorded = [int(m.group(3)) / 1000.0 for m in lines]
        delays = [float(m.group(4)) for m in robot_presses]
        print("hit rate as the results show it: %s; pointing error: %s (mean %.2f px from quib's press lines)"
              % (cards.get("Accuracy"), cards.get("Precision (Hits)"), statistics.mean(errors_px)))
        print("%8s %12s %12s %10s" % ("target", "robot (ms)", "quib (ms)", "error (ms)"))
        for i, (delay, ms) in enumerate(zip(delays, recorded), 1):
            print("%8d %12.3f %12.3f %10.3f" % (i, delay, ms, ms - delay))
        print("press-to-record error (quib's click reaction less the robot's delay), ms: "
              + summary([ms - delay for delay, ms in zip(delays, recorded)]))
        print("pointing error, px: " + summary(errors_px))
        differences = [ms - delay for delay, ms in zip(delays, recorded)]
        print("row: precision press to recorded: mean %+.2f ms, SD %.2f ms (%d presses)"
              % (statistics.mean(differences), statistics.stdev(differences) if len(differences) > 1 else 0.0,
                 len(differences)))
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
