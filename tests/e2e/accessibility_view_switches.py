#!/usr/bin/python3
"""Switches every screen's views over and over while an accessibility client walks
quib's tree (AT-SPI), as a screen reader does, and checks that quib survives it.

The window is at its smallest size (600 x 500), where the views' scroll areas show a
scroll bar: a scroll area's accessible children are its viewport and its shown scroll
bars, so their number drops whenever a view is hidden at the end of a cross-fade or a
screen leaves the top of the stack. The client walks the tree over and over while the
views change under it, and before each walk it asks every node of its previous walk
for the last child that node had then, as a screen reader with a stale cached tree
does. On each test screen START (through its accessible action) and S alternate; the
settings and about screens are opened and closed with Esc. Each switch is waited for
in the tree before the next. Exits 77 (skipped) without a display; prints
'N passed, N failed' at the end.
"""

import argparse
import subprocess
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, key, start, wait_for

SMALLEST = (600, 500)

# Test screens: the home card that opens it, and a text that only its running view shows
# (None: the running view shows no text of its own, it is told by START having gone).
TEST_SCREENS = [
    ("LATENCY TEST", "BEGIN"),
    ("MEMORY TEST", "FINISH"),
    ("PRECISION TEST", None),
    ("POLLING RATE", "MOVE YOUR MOUSE"),
]
# Screens that only open and close: the home button that opens it, and a text it shows.
OTHER_SCREENS = [("History", "Latency"), ("Settings", "Sample Rate"), ("About", "About QUIB")]


class Crashed(Exception):
    """quib ended while the client was at work."""


class Walker:
    """An accessibility client that reads the whole tree, again and again."""

    def __init__(self, quib):
        self.quib = quib
        self.showing = quib.atspi.StateType.SHOWING
        self.previous = []  # (node, its child count) as last seen
        self.walks = 0
        self.switches = 0

    def switched(self):
        """Counts a view or screen switch that the walks have seen happen."""
        self.switches += 1

    def walk(self):
        """One walk: asks the nodes of the previous walk for their last child as counted
        then, and reads every shown node afresh (name, role, states, children).
        Answers the names shown."""
        if self.quib.process.poll() is not None:
            raise Crashed("quib ended with %s" % describe(self.quib.process.returncode))
        for node, count in self.previous:
            try:
                node.get_child_at_index(count - 1)
            except Exception:
                pass  # gone with its view: a fair answer
        self.quib.app.clear_cache()
        names, seen = [], []
        stack = [self.quib.frame]
        while stack:
            node = stack.pop()
            try:
                if node is not self.quib.frame and not node.get_state_set().contains(self.showing):
                    continue
                names.append(node.get_name())
                node.get_role_name()
                count = node.get_child_count()
                seen.append((node, count))
                for i in range(count - 1, -1, -1):
                    child = node.get_child_at_index(i)
                    if child is not None:
                        stack.append(child)
            except Exception:
                continue  # the node went away during the walk
        self.previous = [(node, count) for node, count in seen if count > 0]
        self.walks += 1
        return names

    def until(self, condition, what, seconds=10):
        """Walks until the names shown meet the condition."""
        def probe():
            names = self.walk()
            return condition(names)

        try:
            wait_for(probe, seconds, what)
        except RuntimeError:
            if self.quib.process.poll() is not None:
                raise Crashed("quib ended with %s while waiting for %s"
                              % (describe(self.quib.process.returncode), what))
            raise


def describe(returncode):
    return "signal %d" % -returncode if returncode < 0 else "exit code %d" % returncode


def shrink_window(quib):
    """Sets quib's window to its smallest size and answers the size it has then."""
    for window in quib.windows():
        subprocess.run(["xdotool", "windowsize", "--sync", window, str(SMALLEST[0]), str(SMALLEST[1])], check=False,
                       timeout=10)
    extents = quib.atspi.Component.get_extents(quib.frame, quib.atspi.CoordType.SCREEN)
    return extents.width, extents.height


def switch_test_screen(quib, walker, card, running_text, rounds):
    """Opens the test screen from home and alternates START and S for the rounds. START
    comes once the setup view is alone; S comes as soon as the running view shows, while
    it still fades in, or in every other round once it is alone. Goes back home at the
    end."""
    def setup_alone(names):
        return "START" in names and (running_text is None or running_text not in names)

    def running_in(names):
        return running_text in names if running_text else "START" not in names

    def running_alone(names):
        return "START" not in names and running_in(names)

    quib.open_card(card, "START")
    walker.until(setup_alone, "the setup view of " + card)
    walker.switched()
    quib.focus()
    for index in range(rounds):
        quib.press("START")
        walker.until(running_alone if index % 2 else running_in, "the running view of " + card)
        walker.switched()
        key("s")
        walker.until(setup_alone, "the setup view of %s again" % card)
        walker.switched()
    key("Escape")
    walker.until(lambda names: "OPEN" in names, "the home screen after " + card)
    walker.switched()


def open_and_close(quib, walker, button, text, times):
    """Opens a screen from home and closes it with Esc, the times given."""
    for _ in range(times):
        quib.press(button)
        walker.until(lambda names: text in names and "OPEN" not in names, "the %s screen" % button)
        walker.switched()
        quib.focus()
        key("Escape")
        walker.until(lambda names: "OPEN" in names and text not in names, "the home screen after " + button)
        walker.switched()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=22, help="START and S pairs on each test screen")
    parser.add_argument("--openings", type=int, default=5, help="openings of the settings and about screens")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-switches-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        walker = Walker(quib)
        outcome = None
        try:
            size = shrink_window(quib)
            checks.check(size == SMALLEST, "the window is at its smallest size: %s" % (size,))
            walker.until(lambda names: "OPEN" in names, "the home screen")
            for card, running_text in TEST_SCREENS:
                switch_test_screen(quib, walker, card, running_text, args.rounds)
            for button, text in OTHER_SCREENS:
                open_and_close(quib, walker, button, text, args.openings)
            walker.walk()
        except (Crashed, RuntimeError) as error:
            outcome = error
        finally:
            if quib.process.poll() is not None:
                outcome = "quib ended with %s" % describe(quib.process.returncode)
            quib.stop()
        checks.check(outcome is None, "%d view and screen switches under %d walks of the accessible tree%s"
                     % (walker.switches, walker.walks, ", then: %s" % outcome if outcome else ""))
        if outcome:
            with open(quib.log.name) as log:
                print(log.read()[-2000:], end="")
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
