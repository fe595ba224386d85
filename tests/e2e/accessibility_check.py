#!/usr/bin/python3
"""Reads the real quib through AT-SPI, as a screen reader would: every control and
text on the home screen is exposed with its visible text as its name (no icon
ligature words), and a button pressed through its accessible action works. The
precision screen's texts, chips and empty results are read and pressed the same way.
Exits 77 (skipped) without a display; prints 'N passed, N failed' at the end."""

import argparse
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, check_home_screen, key, start, wait_for

ICON_WORDS = {"timer", "grid_view", "gps_fixed", "mouse", "visibility", "keyboard", "volume_up",
              "headphones", "play_arrow", "refresh", "arrow_back", "flag", "repeat"}

MEMORY_RESULT_CARDS = ["Difficulty", "Medium", "Level reached", "1", "Longest sequence", "1", "Precision", "0.0%",
                       "Accuracy", "0.0%", "Avg reaction", "0 ms", "Correct clicks", "0", "Total clicks", "0",
                       "Rounds passed", "0", "Rounds failed", "0"]


def check_memory_screen(quib, checks):
    """The memory screen's setup, running and results views, read and operated as a screen reader would."""
    quib.open_card("MEMORY TEST", "SIMPLE MEMORY TEST")
    texts = quib.names_of("label")
    for expected in ["Memorize and repeat highlighted squares on a 3\u00d73 grid.", "Test runs until you press Finish.",
                     "DIFFICULTY", "Balanced challenge for most players.", "Wait after sequence: 4.0s"]:
        checks.check(expected in texts, "memory setup text %r is readable" % expected)
    buttons = quib.names_of("push button") + quib.names_of("check box")
    checks.check(all(b in buttons for b in ["Easy", "Medium", "Hard", "START"]),
                 "memory setup chips and START are named by their text: %s" % buttons)

    quib.press("START")
    texts = wait_for(lambda: (t := quib.names_of("label")) and "Reaction: \u2014" in t and t, 5, "the running view")
    for expected in ["Difficulty: Medium", "Level: 1", "Sequence: 1", "Watch (1) \u2022 wait 4.0s", "WATCH",
                     "Clicks: 0 / 0", "Reaction: \u2014"]:
        checks.check(expected in texts, "memory running text %r is readable" % expected)
    quib.press("FINISH")
    wait_for(lambda: "RETRY" in quib.names_of("push button"), 5, "the results view")
    texts = [t for t in quib.names_of("label") if t in MEMORY_RESULT_CARDS or t == "RESULTS"]
    checks.check(texts == ["RESULTS"] + MEMORY_RESULT_CARDS,
                 "memory result cards read caption then value, in order: %s" % texts)
    buttons = quib.names_of("push button")
    checks.check("RETRY" in buttons and "BACK TO SETUP" in buttons, "RETRY and BACK TO SETUP are readable")
    leaks = [name for name in quib.names() if name in ICON_WORDS]
    checks.check(not leaks, "no icon ligature word is read out on the memory screen: %s" % leaks)
    quib.focus()
    key("Escape")
    wait_for(lambda: "OPEN" in quib.names_of("push button"), 5, "the home screen again")


def check_history_screen(quib, checks):
    """The history screen: its chips, each test's history or its empty state, read as a screen reader would."""
    quib.press("History")
    chips = wait_for(lambda: (c := quib.names_of("check box")) and "Latency" in c and c, 5, "the history screen")
    checks.check(chips == ["Latency", "Polling Rate", "Precision", "Memory"], "history chips are named: %s" % chips)
    # This run has saved no result (the games above end without one): every test shows the empty state.
    for chip in chips:
        quib.press(chip)
        empty = wait_for(lambda: "No results yet. Finish a test and it appears here." in quib.names_of("label"), 5,
                         "the empty %s history" % chip)
        checks.check(empty, "the empty %s history says so readably" % chip)
    quib.focus()
    key("Escape")
    wait_for(lambda: "OPEN" in quib.names_of("push button"), 5, "the home screen again")


def main():
    args, atspi = start(argparse.ArgumentParser(description=__doc__))
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-a11y-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            check_home_screen(quib, checks)
            texts = quib.names_of("label")
            for expected in ["Quibrant", "QUIB", "Measure your mouse polling rate in Hz.",
                             "R retry \u2022 S setup \u2022 Esc home/back"]:
                checks.check(expected in texts, "text %r is readable" % expected)
            checks.check(any(t.endswith(" ms") and " fps  avg " in t for t in texts),
                         "the frame-rate readout is readable")
            leaks = [name for name in quib.names() if name in ICON_WORDS]
            checks.check(not leaks, "no icon ligature word is read out: %s" % leaks)

            # The precision screen: its setup texts and chips, and a run with nothing pressed.
            quib.open_card("PRECISION TEST", "START")
            setup = quib.names()
            for expected in ["PRECISION", "Hit targets as fast and accurately as possible.", "DURATION"]:
                checks.check(expected in setup, "precision text %r is readable" % expected)
            chips = quib.names_of("check box")  # checkable buttons
            checks.check(chips == ["10s", "20s", "30s", "60s"], "precision chips are named by their text: %s" % chips)
            checks.check("START" in quib.names_of("push button"), "START is named by its text")
            quib.press("10s")
            quib.press("START")
            empty = wait_for(lambda: "No data recorded." in quib.names() and quib.names(), 15, "the empty results")
            checks.check("Back" in quib.names_of("push button"), "the empty results offer Back")
            leaks = [name for name in setup + empty if name in ICON_WORDS]
            checks.check(not leaks, "no icon ligature word is read out on the precision screen: %s" % leaks)
            quib.press("Back")
            home = wait_for(lambda: "PRECISION TEST" in quib.names(), 5, "the home screen again")
            checks.check(home, "Back through its accessible action returns to the home screen")
            check_memory_screen(quib, checks)
            check_history_screen(quib, checks)

            quib.press("Settings")
            opened = wait_for(lambda: "Esc home" in quib.names_of("label"), 5, "the settings screen")
            checks.check(opened, "pressing Settings through its accessible action opens the settings screen")
        finally:
            quib.stop()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
