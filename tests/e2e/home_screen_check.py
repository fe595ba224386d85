#!/usr/bin/python3
"""Starts the quib given with --quib (the installed /usr/bin/quib for the package test)
and reads its home screen through AT-SPI: the four test cards with their OPEN buttons,
History, Settings and About. Exits 77 (skipped) without a display; prints 'N passed, N failed'."""

import argparse
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, check_home_screen, start


def main():
    args, atspi = start(argparse.ArgumentParser(description=__doc__))
    if args is None:
        return SKIPPED
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="quib-home-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            check_home_screen(quib, checks)
        finally:
            quib.stop()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
