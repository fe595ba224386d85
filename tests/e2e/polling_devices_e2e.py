#!/usr/bin/python3
"""End-to-end run of the polling screen's device choice with the real quib.

Makes a second master pointer, whose own XTest device reports beside the core
XTest pointer, moves both while the setup view is shown so that quib lists them,
then runs Raw tests with the core pointer at 500 Hz and the second one at
1000 Hz at once: each device's run must show its own rate, and "All devices"
the sum. Exits 77 (skipped) without a display or when the X server refuses a
second master pointer.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from polling_e2e import (back_to_setup, card_value, open_polling_screen, raw_availability, shown_rates, start_run,
                         wait_for_results)
from quib_atspi import SKIPPED, Quib, start, wait_for

MASTER = "quib-e2e"
CORE_DEVICE = "Virtual core XTEST pointer"
SECOND_DEVICE = f"{MASTER} XTEST pointer"
CORE_HZ = 500
SECOND_HZ = 1000
RUN_SECONDS = 3
INJECT_MS = RUN_SECONDS * 1000 + 400


def hold_second_master(inject):
    """Starts the helper that keeps the second master pointer; None and the reason when it cannot."""
    holder = subprocess.Popen([inject, "--hold-master", MASTER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    if holder.stdout.readline().strip() == "ready":
        return holder, None
    holder.stdin.close()
    holder.wait()
    return None, holder.stderr.read().strip() or f"the helper ended with {holder.returncode}"


def move_both(inject, ms, core_hz=CORE_HZ, second_hz=SECOND_HZ):
    """Moves both pointers at once; returns what each injector printed."""
    core = subprocess.Popen([inject, str(core_hz), str(ms)], stdout=subprocess.PIPE, text=True)
    second = subprocess.Popen([inject, str(second_hz), str(ms), MASTER], stdout=subprocess.PIPE, text=True)
    return core.communicate()[0].strip(), second.communicate()[0].strip()


def screenshot(quib, directory, name):
    """Saves quib's window as directory/name.png when a directory was asked for."""
    if not directory:
        return
    os.makedirs(directory, exist_ok=True)
    time.sleep(0.5)  # the cross-fade between views
    quib.screenshot(os.path.join(directory, f"{name}.png"))


def run_with(quib, inject, choice, shots=None):
    """One Raw run counting the chosen device; the figures of its results view."""
    quib.press(choice)
    start_run(quib, RUN_SECONDS, "Raw")
    sent = move_both(inject, INJECT_MS)
    wait_for_results(quib)
    names = quib.names()
    detected, nearest = shown_rates(names)
    figures = {"choice": choice, "sent": sent, "detected": detected, "nearest": nearest,
               "device": card_value(names, "Device")}
    if choice == SECOND_DEVICE:
        screenshot(quib, shots, "polling-devices-results")
    back_to_setup(quib)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--inject", required=True)
    parser.add_argument("--screenshots", help="also save the setup and results views as PNGs here")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    failures = []
    results = []
    with tempfile.TemporaryDirectory(prefix="quib-e2e-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        holder = None
        try:
            holder, refused = hold_second_master(args.inject)
            if holder is None:
                print(f"SKIP: no second pointing device: {refused}")
                return SKIPPED
            quib.focus()
            open_polling_screen(quib)
            unavailable = raw_availability(quib)
            if unavailable:
                print(f"FAIL: raw input unavailable: {unavailable}")
                return 1
            # With one device reporting, the setup view stays as it was.
            subprocess.run([args.inject, "200", "300"], check=True, capture_output=True)
            time.sleep(0.5)
            if quib.find("All devices"):
                failures.append("the device choice showed with one device reporting")
            move_both(args.inject, 300, 200, 200)
            for name in ("All devices", CORE_DEVICE, SECOND_DEVICE):
                wait_for(lambda: quib.find(name), 10, f'the device chip "{name}"')
            screenshot(quib, args.screenshots, "polling-devices-setup")

            expected = {CORE_DEVICE: CORE_HZ, SECOND_DEVICE: SECOND_HZ, "All devices": CORE_HZ + SECOND_HZ}
            for choice, hz in expected.items():
                figures = run_with(quib, args.inject, choice, args.screenshots)
                results.append(figures)
                if figures["device"] != choice:
                    failures.append(f"{choice}: the results name {figures['device']!r}")
                detected = figures["detected"]
                # Each device's own rate to within 5 %; the standard rate it snaps to as well.
                if detected is None or abs(detected - hz) > hz * 0.05:
                    failures.append(f"{choice}: detected {detected} Hz, injected {hz} Hz")
                if hz in (CORE_HZ, SECOND_HZ) and figures["nearest"] != hz:
                    failures.append(f"{choice}: nearest standard {figures['nearest']} Hz, injected {hz} Hz")
        finally:
            if holder is not None:
                holder.stdin.close()
                holder.wait(10)
            quib.stop()

    print(f"{'device':<28} {'detected':>9} {'nearest':>8}  injectors (core, second)")
    for r in results:
        show = lambda v: "-" if v is None else str(v)
        print(f"{r['choice']:<28} {show(r['detected']):>9} {show(r['nearest']):>8}  {r['sent']}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(results)} runs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
