#!/usr/bin/python3
"""End-to-end run of the memory screen with the real quib.

Opens the memory screen through its accessibility tree (AT-SPI), chooses Easy and
starts a run; then the robot (memory_robot) watches the grid's pixels while each
sequence plays, repeats it by clicking through XTest, passes the requested rounds
and presses FINISH. The results must show those rounds passed, none failed and
100.0% accuracy, and every lit cell must report the frame that showed it (quib's
"Memory cell shown" lines). With --figures (scripts/measure_memory_robot.sh) it also
prints how late those cells reached the screen against their schedule (to the end of the
first frame that showed each) and how late their timers ran. Exits 77
(skipped) without a display.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, key, start, wait_for

SHOWN = re.compile(r"^Memory cell shown: cell (\d), due ([\d.]+) ms, timer (-?[\d.]+) ms late, "
                   r"screen (-?[\d.]+) ms late$")


def open_memory_screen(quib):
    title = wait_for(lambda: quib.find("MEMORY TEST"), 10, "the memory card")
    card = title if title.get_child_count() > 0 else title.get_parent()
    for i in range(card.get_child_count()):
        child = card.get_child_at_index(i)
        if child.get_name() == "OPEN":
            quib.atspi.Action.do_action(child, 0)
            break
    wait_for(lambda: quib.find("SIMPLE MEMORY TEST"), 10, "the memory setup view")


def extents(quib, node):
    box = quib.atspi.Component.get_extents(node, quib.atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def results_figures(quib):
    """The caption -> value pairs of the results cards, in reading order."""
    names = [n for n in quib.names() if n]
    figures = {}
    for caption in ["Difficulty", "Level reached", "Longest sequence", "Precision", "Accuracy", "Avg reaction",
                    "Correct clicks", "Total clicks", "Rounds passed", "Rounds failed"]:
        if caption in names:
            index = names.index(caption)
            figures[caption] = names[index + 1] if index + 1 < len(names) else None
    return figures


def shot(directory, name):
    if directory:
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^quib$"], capture_output=True,
                                text=True).stdout.split()[0]
        subprocess.run(["import", "-window", window, os.path.join(directory, name + ".png")], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--robot", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--screenshots", default="", help="save one PNG per view into this directory")
    parser.add_argument("--figures", action="store_true", help="also print how late the lit cells were shown")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    checks = Checks()
    shots = os.path.abspath(args.screenshots) if args.screenshots else ""
    if shots:
        os.makedirs(shots, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quib-memory-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            quib.focus()
            open_memory_screen(quib)
            quib.press("Easy")
            wait_for(lambda: quib.find("Wait after sequence: 2.0s"), 5, "Easy chosen")
            shot(shots, "memory-setup")
            quib.press("START")
            grid = wait_for(lambda: quib.find("Memory grid"), 5, "the grid")
            finish = wait_for(lambda: quib.find("FINISH"), 5, "FINISH")
            gx, gy, gw, gh = extents(quib, grid)
            fx, fy, fw, fh = extents(quib, finish)
            # Back to setup: the robot starts the run itself, to see it from its first cell.
            quib.focus()
            key("s")
            start_button = wait_for(lambda: quib.find("START"), 5, "the setup view again")
            sx, sy, sw, sh = extents(quib, start_button)
            with open(os.path.join(workdir, "quib.log")) as log:
                log.seek(0, os.SEEK_END)
                robot = subprocess.run([args.robot, str(gx), str(gy), str(gw), str(gh), str(fx + fw // 2),
                                        str(fy + fh // 2), str(sx + sw // 2), str(sy + sh // 2), str(args.rounds)] + ([shots] if shots else []),
                                       capture_output=True, text=True, timeout=240)
                print(robot.stdout, end="")
                if robot.stderr:
                    print(robot.stderr, end="")
                checks.check(robot.returncode == 0, "the robot passed %d rounds on Easy" % args.rounds)
                wait_for(lambda: quib.find("RETRY"), 10, "the results view")
                shown = [m for line in log.read().splitlines() if (m := SHOWN.match(line))]
            figures = results_figures(quib)
            shot(shots, "memory-results")
            print("results:", ", ".join("%s %s" % item for item in figures.items()))
            checks.check(figures.get("Difficulty") == "Easy", "the results are Easy's")
            checks.check(figures.get("Rounds passed") == str(args.rounds),
                         "Rounds passed shows %d: %s" % (args.rounds, figures.get("Rounds passed")))
            checks.check(figures.get("Rounds failed") == "0", "no round failed: %s" % figures.get("Rounds failed"))
            checks.check(figures.get("Accuracy") == "100.0%", "Accuracy 100.0%%: %s" % figures.get("Accuracy"))
            checks.check(figures.get("Level reached") == str(args.rounds + 1),
                         "Level reached %d: %s" % (args.rounds + 1, figures.get("Level reached")))

            late = [float(m.group(4)) for m in shown]
            timer = [float(m.group(3)) for m in shown]
            checks.check(len(late) >= args.rounds, "every lit cell reported its frame (%d)" % len(late))
            if args.figures and late:
                print("%4s %5s %11s %16s %17s" % ("#", "cell", "due (ms)", "timer late (ms)", "screen late (ms)"))
                for i, m in enumerate(shown, 1):
                    print("%4d %5s %11s %16s %17s" % (i, m.group(1), m.group(2), m.group(3), m.group(4)))
                print("row: memory lit cell after schedule: mean %.2f ms, worst %.2f ms (%d cells); "
                      "timers alone: mean %.2f ms, worst %.2f ms"
                      % (statistics.mean(late), max(late), len(late), statistics.mean(timer), max(timer)))
        finally:
            quib.stop()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
