#!/usr/bin/python3
"""Pointer acceleration after every way out of a raw capture, with the real quib.

Each case sets the user's acceleration, starts a Raw polling run in quib (through
its accessibility tree), ends it in its own way and checks that the user's value
is back: at once for a clean end, by the next start after a death. Prints one
line per exit path and "restored N of N". Exits 77 (skipped) without a display.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

from quib_atspi import SKIPPED, Checks, Quib, key, start, wait_for

USER = "3/1 5"      # the user's acceleration before each case
NEWER = "2/1 7"     # set by the user between two captures
OFF = "1/1 5"       # what a capture switches to: no acceleration, threshold kept
RESTORED = "restored the pointer settings"
LEFT_AS_IT_IS = "pointer acceleration left as it is"


class Run:
    def __init__(self, args, atspi, tmp):
        self.args, self.atspi, self.tmp = args, atspi, tmp
        self.count = 0

    def accel(self, value=None):
        command = [self.args.pointer] + (value.replace("/", " ").split() if value else [])
        return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()

    def quib(self, env=None):
        self.count += 1
        workdir = os.path.join(self.tmp, f"quib{self.count}")
        os.makedirs(workdir)
        saved = dict(os.environ)
        os.environ.update(env or {})
        try:
            return Quib(self.atspi, self.args.quib, workdir)
        finally:
            os.environ.clear()
            os.environ.update(saved)

    @staticmethod
    def log(quib):
        quib.log.flush()
        with open(quib.log.name) as f:
            return f.read()

    def capture(self, quib):
        """Opens the polling screen and starts a 10 s Raw run."""
        title = wait_for(lambda: quib.find("POLLING RATE"), 10, "the polling card")
        card = title if title.get_child_count() > 0 else title.get_parent()
        for i in range(card.get_child_count()):
            child = card.get_child_at_index(i)
            if child.get_name() == "OPEN":
                quib.atspi.Action.do_action(child, 0)
        wait_for(lambda: quib.find("START"), 10, "the polling setup view")
        wait_for(lambda: quib.find("Raw") and quib.find("Raw").get_state_set().contains(
            quib.atspi.StateType.SENSITIVE), 10, "raw input available")
        quib.press("10s")
        quib.press("Raw")
        quib.press("START")
        wait_for(lambda: quib.find("MOVE YOUR MOUSE"), 5, "the running view")

    def stop_run(self, quib):
        """Ends the run with S, as the user would."""
        quib.focus()
        key("s")
        wait_for(lambda: quib.find("START"), 10, "the setup view again")

    def wait_accel(self, value, seconds=10):
        try:
            return wait_for(lambda: self.accel() == value, seconds, f"acceleration {value}")
        except RuntimeError:
            return False

    @staticmethod
    def kill(quib, number):
        quib.process.send_signal(number)
        quib.process.wait(10)


def died_and_restarted(run, checks, number):
    run.accel(USER)
    first = run.quib()
    run.capture(first)
    checks.check(run.accel() == OFF, "acceleration off during the capture")
    run.kill(first, number)
    checks.check(run.accel() == OFF, "still off right after the death (nothing could restore it)")
    second = run.quib()
    try:
        restored = run.wait_accel(USER)
        checks.check(run.log(second).count(RESTORED) == 1, "the next start says so once")
    finally:
        second.stop()
        first.stop()
    return restored


def clean_signal(run, checks, number):
    run.accel(USER)
    quib = run.quib()
    try:
        run.capture(quib)
        run.kill(quib, number)
        checks.check(quib.process.returncode == 0, f"quits cleanly (exit {quib.process.returncode})")
        return run.accel() == USER
    finally:
        quib.stop()


def second_signal(run, checks):
    """SIGTERM and SIGINT delivered together: the first asks for a clean quit, the
    second ends the process at once; the next start restores."""
    run.accel(USER)
    first = run.quib()
    run.capture(first)
    first.process.send_signal(signal.SIGSTOP)
    first.process.send_signal(signal.SIGTERM)
    first.process.send_signal(signal.SIGINT)
    first.process.send_signal(signal.SIGCONT)
    first.process.wait(10)
    # Pending signals arrive lowest number first: whichever comes second ends it.
    checks.check(first.process.returncode in (-signal.SIGINT, -signal.SIGTERM),
                 f"the second signal ends the process (returncode {first.process.returncode})")
    second = run.quib()
    try:
        return run.wait_accel(USER)
    finally:
        second.stop()
        first.stop()


def lost_connection(run, checks):
    run.accel(USER)
    quib = run.quib()
    try:
        run.capture(quib)
        # Kills quib's own X connection, as a crashed or restarted connection would end it.
        subprocess.run(["xdotool", "windowkill", quib.windows()[0]], check=True)
        quib.process.wait(10)
        checks.check(quib.process.returncode != 0, "quib ends when its connection is gone")
        return run.accel() == USER
    finally:
        quib.stop()


def failed_read(run, checks):
    run.accel(USER)
    quib = run.quib({"QUIB_TEST_REFUSE_POINTER_READ": "1"})
    try:
        run.capture(quib)
        checks.check(run.accel() == USER, "acceleration never switched off")
        checks.check(LEFT_AS_IT_IS in run.log(quib), "the console says why")
        run.stop_run(quib)
        return run.accel() == USER
    finally:
        quib.stop()


def change_between_captures(run, checks):
    run.accel(USER)
    quib = run.quib()
    try:
        run.capture(quib)
        run.stop_run(quib)
        checks.check(run.accel() == USER, "the first capture restored")
        run.accel(NEWER)
        key("Escape")
        run.capture(quib)
        run.stop_run(quib)
        return run.accel() == NEWER
    finally:
        quib.stop()


def two_quibs(run, checks):
    """Two QUIBs capture one after the other, the second starting while the first
    still captures: neither may bring back the 'off' the other one set."""
    run.accel(USER)
    first = run.quib()
    second = run.quib()
    try:
        run.capture(first)
        run.capture(second)
        run.stop_run(first)
        checks.check(run.accel() == USER, "the first one's stop restored")
        run.stop_run(second)
        return run.accel() == USER
    finally:
        second.stop()
        first.stop()


def display_from_argument(run, checks):
    """quib started with -display and a DISPLAY that leads nowhere: the raw capture
    opens the display Qt uses, which shows in the record of a dead capture that it
    restores at start."""
    run.accel(OFF)
    subprocess.run(["xprop", "-root", "-f", "_QUIB_SAVED_POINTER_CONTROL", "32iii", "-set",
                    "_QUIB_SAVED_POINTER_CONTROL", ", ".join(USER.replace("/", " ").split())],
                   check=True)
    workdir = os.path.join(run.tmp, "display-argument")
    os.makedirs(workdir)
    env = dict(os.environ, DISPLAY=":4321", HOME=workdir, XDG_DATA_HOME=workdir, XDG_CONFIG_HOME=workdir,
               SDL_AUDIODRIVER="dummy")
    quib = subprocess.Popen([run.args.quib, "-display", os.environ["DISPLAY"]], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return run.wait_accel(USER)
    finally:
        quib.terminate()
        quib.wait(10)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pointer", required=True, help="the pointer_control helper")
    args, atspi = start(parser)
    if args is None:
        return SKIPPED
    checks = Checks()
    cases = [
        ("SIGKILL mid-capture, restored by the next start", lambda r: died_and_restarted(r, checks, signal.SIGKILL)),
        ("SIGSEGV mid-capture, restored by the next start", lambda r: died_and_restarted(r, checks, signal.SIGSEGV)),
        ("SIGTERM, restored at once", lambda r: clean_signal(r, checks, signal.SIGTERM)),
        ("SIGINT, restored at once", lambda r: clean_signal(r, checks, signal.SIGINT)),
        ("a second signal ends at once, restored by the next start", lambda r: second_signal(r, checks)),
        ("X connection lost, restored by the exit hook", lambda r: lost_connection(r, checks)),
        ("current values unreadable, nothing changed", lambda r: failed_read(r, checks)),
        ("changed between two captures, newer value back", lambda r: change_between_captures(r, checks)),
        ("two QUIBs capturing one after the other", lambda r: two_quibs(r, checks)),
        ("a record left on the display given by -display", lambda r: display_from_argument(r, checks)),
    ]
    with tempfile.TemporaryDirectory(prefix="quib-exit-") as tmp:
        run = Run(args, atspi, tmp)
        before = run.accel()
        restored = 0
        try:
            for name, case in cases:
                try:
                    ok = case(run)
                except Exception as error:  # a case that cannot run is a failure, not the end
                    print(f"  {name}: {error}")
                    ok = False
                checks.check(ok, "restored: " + name)
                restored += ok
        finally:
            run.accel(before)
    print(f"acceleration restored: {restored} of {len(cases)} cases")
    return checks.summary()


if __name__ == "__main__":
    sys.exit(main())
