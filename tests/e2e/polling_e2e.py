#!/usr/bin/python3
"""End-to-end run of the polling-rate screen with the real quib.

Starts quib on the current X display, drives it through its accessibility tree
(AT-SPI, as assistive technology would), injects XTest relative motion at known
rates during Raw and Framework runs and reads the results. Raw runs must report
the injected rate as "Nearest standard"; Framework runs report whatever the
toolkit delivers. Prints detected against injected rates per mode (quib's CPU
during such runs is measured by scripts/measure_polling_cpu.sh). Exits 77 (skipped)
without a display.
"""

import argparse
import os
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
    quib.open_card("POLLING RATE", "START")


def start_run(quib, seconds, mode):
    """Chooses the duration and the input mode, presses START and waits for the running view."""
    quib.press(f"{seconds}s")
    quib.press(mode)
    quib.press("START")
    wait_for(lambda: quib.find("MOVE YOUR MOUSE"), 5, "the running view")


def wait_for_results(quib):
    wait_for(lambda: quib.find("RETRY") or quib.find("TRY AGAIN"), 15, "the results view")


def back_to_setup(quib):
    key("s")
    wait_for(lambda: quib.find("START"), 10, "the setup view again")


def card_value(names, caption):
    """The value shown under a results card's caption; None when that card is not shown."""
    return names[names.index(caption) + 1] if caption in names else None


def shown_rates(names):
    """The detected and the nearest standard rate of a results view; None for both without enough data."""
    if "Not enough data." in names:
        return None, None
    detected = next(int(m.group(1)) for n in names if (m := re.fullmatch(r"(\d+) Hz", n or "")))
    nearest = next(int(m.group(1)) for n in names if (m := re.fullmatch(r"Nearest standard: (\d+) Hz", n or "")))
    return detected, nearest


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


def export_csv(quib, path):
    """Presses "Export CSV…" on the results view and saves to path through the save dialog."""
    button = wait_for(lambda: quib.find("Export CSV\u2026"), 10, "the Export CSV button")
    # The dialog is modal: pressing through the accessibility bus would wait for it to close,
    # so the button gets the focus and a key press, as from the keyboard.
    quib.atspi.Component.grab_focus(button)
    time.sleep(0.2)
    key("space")
    time.sleep(1.0)  # the dialog opens with its file name field focused and selected
    key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "5", path], check=True)
    key("Return")
    wait_for(lambda: os.path.exists(path), 10, "the exported file")


# 3 s of motion at 1000 Hz inside a 5 s run: every injected report falls within the run,
# whatever the delay between START and the first injected report.
CSV_RUN_SECONDS = 5
CSV_INJECT_MS = 3000


def csv_rows(quib, inject, workdir):
    """Rows (without the header) of the CSV exported after a Raw run with 3000 reports at 1000 Hz."""
    figures = run_once(quib, inject, "Raw", 1000, keep_results=True, seconds=CSV_RUN_SECONDS,
                       inject_ms=CSV_INJECT_MS)
    path = os.path.join(workdir, "export.csv")
    export_csv(quib, path)
    with open(path) as exported:
        lines = exported.read().splitlines()
    back_to_setup(quib)
    if not lines or lines[0] != "index,time_us,interval_us,source":
        return None, figures
    return len(lines) - 1, figures


def run_once(quib, inject, mode, rate, keep_results=False, seconds=RUN_SECONDS, inject_ms=INJECT_MS):
    """One run from the setup view; returns the figures of its results view."""
    x, y = quib.centre()
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    start_run(quib, seconds, mode)
    injected = subprocess.run([inject, str(rate), str(inject_ms)], check=True, capture_output=True, text=True)
    wait_for_results(quib)
    names = quib.names()
    detected, nearest = shown_rates(names)
    figures = {"mode": mode, "rate": rate, "sent": injected.stdout.strip(), "detected": detected, "nearest": nearest, "samples": None, "source": None}
    if detected is not None:
        figures["samples"] = int(card_value(names, "Total samples"))
        figures["source"] = card_value(names, "Input mode") or ""
    if not keep_results:
        back_to_setup(quib)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--inject", required=True)
    parser.add_argument("--modes", default="Raw,Framework")
    parser.add_argument("--no-csv", action="store_true", help="skip the CSV export check")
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
            if not args.no_csv and not unavailable:
                rows, figures = csv_rows(quib, args.inject, workdir)
                print(f"CSV export of {CSV_INJECT_MS} ms of motion at 1000 Hz in a Raw run: {rows} rows "
                      f"({figures['samples']} samples on screen)")
                expected = CSV_INJECT_MS
                if rows is None or abs(rows - expected) > 5:
                    failures.append(f"CSV export: {rows} rows, expected {expected} \u00b1 5")
        finally:
            quib.stop()

    print(f"{'mode':<10} {'injected':>8} {'detected':>9} {'nearest':>8} {'samples':>8}  injector")
    for r in results:
        show = lambda v: "-" if v is None else str(v)
        print(f"{r['mode']:<10} {r['rate']:>8} {show(r['detected']):>9} {show(r['nearest']):>8} "
              f"{show(r['samples']):>8}  {r['sent']}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(results) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
