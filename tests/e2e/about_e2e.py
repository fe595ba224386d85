#!/usr/bin/python3
"""End-to-end run of the about screen, read and operated through AT-SPI as a screen reader
would, with the update check made against our HTTPS test server on 127.0.0.1 (a throw-away
certificate authority that only the test host trusts).

Every text, link and status line is readable with its visible text; a check shows the
newer version, its download link and the version history newest first; a check of a
missing manifest shows the error line; the feedback link on a system without a mail
program shows "Could not open link: mailto:...". Exits 77 (skipped) without a display.
Prints 'N passed, N failed' at the end."""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from https_test_server import RunningServer  # noqa: E402
from quib_atspi import SKIPPED, Checks, Quib, start, wait_for  # noqa: E402

MANIFEST_PATH = "/apps/quib/quib_versions.json"
FEEDBACK = "feedback@zarvo.example.com"
PRODUCTS = "zarvo.example.com/products"
TEXTS = [
    "About QUIB",
    "QUIB is a free, cross-platform utility for input testing and performance measurement. It is designed to "
    "operate consistently across platforms, providing predictable behavior and measurable output. The emphasis is "
    "on clarity, portability, and minimal overhead.",
    "About Zarvo",
    "Zarvo creates focused software products engineered for real-world workflows. We favor maintainable "
    "architecture, cross-platform support, and practical functionality over unnecessary abstraction. None of our "
    "applications include advertising, and tracking. Some apps may contain anonymous analytics so that we can see "
    "if the app is used at all.",
    "We welcome suggestions and feedback at",
    "or check out our other products at",
    "Updates",
    "Check if a newer version of QUIB is available.",
]


def manifest_route(platform_entry, changelog):
    body = '{"changelog": %s, "linux": %s}' % (changelog, platform_entry)
    return {"headers": {"Content-Type": "application/json"}, "body": body}


def labels(quib):
    return quib.names_of("label")


def buttons(quib):
    return quib.names_of("push button")


def status_line(quib):
    prefixes = ("New version available: ", "You are up to date", "Could not check updates: ", "Could not open link: ")
    return next((t for t in labels(quib) if t and t.startswith(prefixes)), None)


def main():
    args, atspi = start(argparse.ArgumentParser(description=__doc__))
    if args is None:
        return SKIPPED
    checks = Checks()
    check = checks.check
    with tempfile.TemporaryDirectory(prefix="quib-about-e2e-") as workdir:
        server = RunningServer(workdir)
        empty = os.path.join(workdir, "no-applications")
        os.makedirs(empty)
        # No desktop applications at all: nothing handles mailto: (or anything else).
        environment = {"XDG_DATA_DIRS": empty, "XDG_CONFIG_DIRS": empty}
        quib = Quib(atspi, args.quib, workdir,
                    ["--manifest-url", server.url(MANIFEST_PATH), "--trust-ca", server.ca_file], environment)
        try:
            quib.focus()
            quib.press("About")
            wait_for(lambda: "About QUIB" in labels(quib), 10, "the about screen")
            texts = labels(quib)
            for text in TEXTS:
                check(text in texts, "text %r is readable" % text[:40])
            names = buttons(quib)
            for name in ("Check for updates", FEEDBACK, PRODUCTS):
                check(name in names, "button %r is readable by its text" % name)
            check("Version History" not in texts and status_line(quib) is None,
                  "on opening there is no status line and no version history")

            server.set_routes({MANIFEST_PATH: manifest_route(
                '{"version": "0.1.3", "url": "https://zarvo.example.com/quib-0.1.3.zip"}',
                '{"0.1.0": "First release.", "0.1.2": "Faster start.", "0.1.1": "Fixes."}')})
            quib.press("Check for updates")
            line = wait_for(lambda: status_line(quib), 20, "the check's outcome")
            check(line == "New version available: 0.1.3 (current: 0.1.2).", "status line reads %r" % line)
            check("https://zarvo.example.com/quib-0.1.3.zip" in buttons(quib), "the download link is readable")
            texts = labels(quib)
            check("Version History" in texts, "the version history is shown")
            versions = [t for t in texts if t in ("0.1.0", "0.1.1", "0.1.2")]
            check(versions == ["0.1.2", "0.1.1", "0.1.0"], "history newest first: %s" % versions)
            check(all(t in texts for t in ("First release.", "Faster start.", "Fixes.")), "descriptions readable")

            server.set_routes({})
            quib.press("Check for updates")
            line = wait_for(lambda: (s := status_line(quib)) and s.startswith("Could not") and s, 20, "the error")
            check(line == "Could not check updates: Exception: Failed to load updates: HTTP 404",
                  "a missing manifest reads %r" % line)

            quib.press(FEEDBACK)
            line = wait_for(lambda: (s := status_line(quib)) and s.startswith("Could not open") and s, 10, "link error")
            check(line == "Could not open link: mailto:" + FEEDBACK, "without a mail program: %r" % line)
        finally:
            quib.stop()
            server.stop()
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
