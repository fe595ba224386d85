#!/usr/bin/python3
"""End-to-end run of the polling-rate screen with the real quib.

Starts quib on the current X display, drives it through its accessibility tree
(AT-SPI, as assistive technology would), injects XTest relative motion at known
rates during Raw and Framework runs and reads the results. Raw runs must report
the injected rate as "Nearest standard"; Framework runs report whatever the
toolkit delivers. Prints detected against injected rates per mode and the CPU
time quib uses during an 8000 Hz run. Exits 77 (skipped) without a display.
"""

import argparse
import re
import subprocess
import sys
import tempfile
import time

from quib_atspi import SKIPPED, Quib, key, start, wait_for

RATES = [125, 500, 1000, 4000, 8000]
RUN_SECONDS = 3
# Motion covers the whole run and a little more; the view records nothing after the run.
INJECT_MS = RUN_SECONDS * 1000 + 400


def open_polling_screen(quib):
    # The OPEN button of the card whose title is POLLING RATE.
    title = wait_for(lambda: quib.find("POLLING RATE"), 10, "the polling card")
    # The card itself carries its title as name; so does its title label.
    card = title if title.get_child_count() > 0 else title.get_parent()
    for i in range(card.get_child_count()):
        child = card.get_child_at_index(i)
        if child.get_name() == "OPEN":
            quib.atspi.Action.do_action(child, 0)
            break
    wait_for(lambda: quib.find("START"), 10, "the polling setup view")


def raw_availability(quib):
    """None when raw input is available, otherwise the reason the setup view shows."""
    chip = wait_for(lambda: quib.find("Raw"), 10, "the Raw chip")
    time.sleep(0.3)  # the probe's answer arrives right after the screen opens
    if chip.get_state_set().contains(quib.atspi.StateType.SENSITIVE):
        return None
    for name in quib.names():
        if name and name not in ("Raw", "Auto", "Framework") and name not in SETUP_TEXTS:
            return name
    return "unknown reason"


SETUP_TEXTS = {
    "POLLING RATE",
    "Move your mouse continuously throughout the test.",
    "Keep moving \u2014 stopping creates gaps in the data.",
    "DURATION",
    "3s",
    "5s",
    "10s",
    "INPUT MODE",
    "START",
}


def run_once(quib, inject, mode, rate):
    """One run from the setup view; returns the figures of its results view."""
    quib.press(f"{RUN_SECONDS}s")
    quib.press(mode)
    x, y = quib.centre()
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    cpu_before = quib.cpu_seconds()
    wall_before = time.monotonic()
    quib.press("START")
    wait_for(lambda: quib.find("MOVE YOUR MOUSE"), 5, "the running view")
    injected = subprocess.run([inject, str(rate), str(INJECT_MS)], check=True, capture_output=True, text=True)
    wait_for(lambda: quib.find("RETRY") or quib.find("TRY AGAIN"), 10, "the results view")
    cpu = quib.cpu_seconds() - cpu_before
    wall = time.monotonic() - wall_before
    names = quib.names()
    figures = {"mode": mode, "rate": rate, "sent": injected.stdout.strip(), "cpu": cpu, "wall": wall}
    if "Not enough data." in names:
        figures.update(detected=None, nearest=None, samples=None, source=None)
    else:
        figures["detected"] = next(int(m.group(1)) for n in names if (m := re.fullmatch(r"(\d+) Hz", n or "")))
        figures["nearest"] = next(
            int(m.group(1)) for n in names if (m := re.fullmatch(r"Nearest standard: (\d+) Hz", n or "")))
        after = names.index("Total samples")
        figures["samples"] = int(names[after + 1])
        figures["source"] = names[names.index("Input mode") + 1] if "Input mode" in names else ""
    key("s")
    wait_for(lambda: quib.find("START"), 10, "the setup view again")
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--inject", required=True)
    parser.add_argument("--modes", default="Raw,Framework")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    failures = []
    results = []
    with tempfile.TemporaryDirectory(prefix="quib-e2e-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            quib.focus()
            open_polling_screen(quib)
            unavailable = raw_availability(quib)
            for mode in args.modes.split(","):
                if mode == "Raw" and unavailable:
                    failures.append(f"raw input unavailable: {unavailable}")
                    continue
                for rate in RATES:
                    figures = run_once(quib, args.inject, mode, rate)
                    results.append(figures)
                    if figures["source"] is not None and figures["source"] != mode:
                        failures.append(f"{mode} at {rate} Hz: the run used {figures['source']}")
                    if mode == "Raw" and figures["nearest"] != rate:
                        failures.append(f"Raw at {rate} Hz: nearest standard {figures['nearest']}")
        finally:
            quib.stop()

    print(f"{'mode':<10} {'injected':>8} {'detected':>9} {'nearest':>8} {'samples':>8}  injector")
    for r in results:
        show = lambda v: "-" if v is None else str(v)
        print(f"{r['mode']:<10} {r['rate']:>8} {show(r['detected']):>9} {show(r['nearest']):>8} "
              f"{show(r['samples']):>8}  {r['sent']}")
    for r in results:
        if r["rate"] == 8000:
            print(f"quib CPU during the {r['mode']} 8000 Hz run: {r['cpu']:.2f} s over {r['wall']:.2f} s "
                  f"({100 * r['cpu'] / r['wall']:.0f}% of one core)")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(results) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
