#!/usr/bin/python3
"""Starts the quib given with --quib (the installed /usr/bin/quib for the package test)
and reads its home screen through AT-SPI: the four test cards with their OPEN buttons,
Settings and About. Exits 77 (skipped) without a display; prints 'N passed, N failed'."""

import argparse
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, start, wait_for

CARDS = ["LATENCY TEST", "MEMORY TEST", "PRECISION TEST", "POLLING RATE"]


def main():
    args, atspi = start(argparse.ArgumentParser(description=__doc__))
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-home-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            buttons = wait_for(lambda: (b := roles(quib, "push button")) and "OPEN" in b and b, 10, "the home screen")
            checks.check(sorted(buttons) == ["About", "OPEN", "OPEN", "OPEN", "OPEN", "Settings"],
                         "home buttons: %s" % sorted(buttons))
            labels = roles(quib, "label")
            for card in CARDS:
                checks.check(card in labels, "the card %r is on the home screen" % card)
        finally:
            quib.stop()
    return checks.summary()


def roles(quib, role):
    quib.app.clear_cache()
    return [node.get_name() for node in quib.nodes() if node.get_role_name() == role]


if __name__ == "__main__":
    sys.exit(main())
