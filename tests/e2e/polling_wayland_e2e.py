#!/usr/bin/python3
"""End-to-end run of the polling-rate screen with the real quib on the Wayland platform.

Starts a headless sway (as an unprivileged user: sway refuses to run as root) with a
runtime directory of its own, runs quib on it with QT_QPA_PLATFORM=wayland, and keeps one
virtual pointer alive through our injector. Raw runs at 125, 1000 and 8000 Hz must count
every injected report and show the injected rate as "Nearest standard"; at 125 and 1000 Hz
the steadiness cards must show the injector's own event times (every interval exactly the
nominal one, which the per-period spreading of X11 never gives). A Framework run must give
a result too. On sway's XWayland (QT_QPA_PLATFORM=xcb) the setup must say what the X11 raw path
sees there. Results are read through the accessibility bus. Prints detected against injected
rates. Exits 77 (skipped) with the reason when the compositor cannot start.

With --measure it asserts nothing and prints figures instead (scripts/measure_polling_wayland.sh):
detected against injected rate for --rates, then quib's CPU (utime + stime from /proc) while
capturing in 10 s runs with 9 s of 8000 Hz motion, --cpu-runs per mode, as polling_cpu.py
measures it on X11.
"""

import argparse
import os
import pwd
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from quib_atspi import SKIPPED, Quib, load_atspi, wait_for

COMPOSITOR_USER = "quib-compositor"
RAW_RATES = [125, 1000, 8000]
RUN_SECONDS = 3
# Injected motion starts once the running view shows and ends well inside the run.
INJECT_MS = 2000


def compositor_user():
    """The unprivileged user that runs sway: ourselves when not root, else a system user made once."""
    if os.geteuid() != 0:
        return None, None
    try:
        entry = pwd.getpwnam(COMPOSITOR_USER)
    except KeyError:
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                               "--shell", "/usr/sbin/nologin", COMPOSITOR_USER], capture_output=True, text=True)
        if made.returncode != 0:
            raise RuntimeError(f"cannot create the user {COMPOSITOR_USER}: {made.stderr.strip()}")
        entry = pwd.getpwnam(COMPOSITOR_USER)
    return entry.pw_uid, entry.pw_gid


class Compositor:
    """A headless sway with its own runtime directory; socket is the absolute path of its Wayland socket."""

    def __init__(self, workdir):
        if shutil.which("sway") is None:
            raise RuntimeError("sway is not installed (scripts/setup.sh installs it)")
        uid, gid = compositor_user()
        runtime = os.path.join(workdir, "compositor-runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(workdir, "sway.config")
        # Sway's own clients learn XWayland's display from DISPLAY; one of them lets our user
        # in (XWayland admits only its own user) and tells us the display.
        self.x_display_file = os.path.join(runtime, "x-display")
        me = pwd.getpwuid(os.geteuid()).pw_name
        with open(config, "w") as f:
            f.write("default_border none\n")
            f.write(f'exec sh -c "xhost +si:localuser:{me} >/dev/null && echo \\$DISPLAY > {self.x_display_file}"\n')
        os.chmod(config, 0o644)
        command = ["sway", "-c", config]
        if uid is not None:
            os.chown(runtime, uid, gid)
            os.chmod(workdir, 0o755)
            command = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", *command]
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime, "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.log_path = os.path.join(workdir, "sway.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.socket = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.process.poll() is None:
            sockets = [n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
            if sockets:
                self.socket = os.path.join(runtime, sockets[0])
                return
            time.sleep(0.05)
        self.stop()
        with open(self.log_path) as f:
            tail = f.read().strip().splitlines()[-3:]
        raise RuntimeError("sway did not start: " + " | ".join(tail))

    def x_display(self):
        """XWayland's display name, or None when sway runs without XWayland."""
        try:
            wait_for(lambda: os.path.exists(self.x_display_file) and os.path.getsize(self.x_display_file), 5,
                     "XWayland's display")
        except RuntimeError:
            return None
        with open(self.x_display_file) as f:
            return f.read().strip() or None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Injector:
    """Our injector with its one virtual pointer, driven line by line."""

    def __init__(self, executable, socket):
        env = dict(os.environ, WAYLAND_DISPLAY=socket)
        self.process = subprocess.Popen([executable], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if not answer or answer.startswith("error"):
            raise RuntimeError(f"injector: {line!r} answered {answer!r}")
        return answer

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(5)
        except Exception:
            self.process.kill()
            self.process.wait()


def card_value(names, caption):
    return names[names.index(caption) + 1] if caption in names else None


def results(quib):
    """The figures of the results view read through the accessibility bus."""
    names = quib.names()
    figures = {"detected": None, "nearest": None, "samples": None}
    if "Not enough data." in names:
        return figures, names
    for name in names:
        if name and name.endswith(" Hz") and name[:-3].isdigit() and figures["detected"] is None:
            figures["detected"] = int(name[:-3])
        if name and name.startswith("Nearest standard: "):
            figures["nearest"] = int(name[len("Nearest standard: "):-3])
    samples = card_value(names, "Total samples")
    figures["samples"] = int(samples) if samples else None
    for caption in ("Input mode", "Interval std dev", "1st percentile", "99th percentile", "Batched reports"):
        figures[caption] = card_value(names, caption)
    return figures, names


def run(quib, injector, rate, first, inject_ms=INJECT_MS):
    """One run: from the setup view the first time, else by RETRY from the results view.
    Also gives quib's CPU seconds and the wall time while the motion was injected."""
    if not first:
        # Moving the pointer over the window is a motion too: done before the run starts.
        injector.command("centre")
        quib.press("RETRY")
    wait_for(lambda: quib.find("MOVE YOUR MOUSE"), 10, "the running view")
    cpu_before = quib.cpu_seconds()
    wall_before = time.monotonic()
    sent = int(injector.command(f"inject {rate} {inject_ms}").split()[1])
    cpu = quib.cpu_seconds() - cpu_before
    wall = time.monotonic() - wall_before
    wait_for(lambda: quib.find("RETRY") or quib.find("TRY AGAIN"), 25, "the results view")
    time.sleep(0.2)
    figures, names = results(quib)
    figures.update(rate=rate, sent=sent, cpu=cpu, wall=wall)
    return figures, names


def start_quib(atspi, executable, workdir, socket, name, x_display=None):
    """quib on the Wayland platform, or with x_display on XWayland."""
    runtime = os.path.join(workdir, name + "-runtime")
    os.mkdir(runtime, 0o700)
    home = os.path.join(workdir, name)
    os.mkdir(home)
    env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": socket, "XDG_RUNTIME_DIR": runtime}
    if x_display:
        env.update(QT_QPA_PLATFORM="xcb", DISPLAY=x_display)
    saved = os.environ.pop("DISPLAY", None)
    try:
        return Quib(atspi, executable, home, environment=env)
    finally:
        if saved is not None:
            os.environ["DISPLAY"] = saved


def open_setup(quib, injector, mode, seconds=RUN_SECONDS):
    injector.command("centre")
    quib.open_card("POLLING RATE", "START")
    chip = wait_for(lambda: quib.find("Raw"), 10, "the Raw chip")
    time.sleep(0.3)  # the probe's answer arrives right after the screen opens
    names = quib.names()
    if not chip.get_state_set().contains(quib.atspi.StateType.SENSITIVE):
        return names, False
    quib.press(f"{seconds}s")
    quib.press(mode)
    quib.press("START")
    return names, True


def measure(args, atspi, workdir, compositor, injector):
    """Prints detected against injected rates in Raw mode, then quib's CPU at 8000 Hz per mode."""
    print(f"{'injected':>8} {'sent':>6} {'counted':>8} {'detected':>9} {'nearest':>8}  intervals p1..p99, std dev")
    quib = start_quib(atspi, args.quib, workdir, compositor.socket, "rates")
    try:
        open_setup(quib, injector, "Raw")
        for index, rate in enumerate(int(r) for r in args.rates.split(",")):
            f, _ = run(quib, injector, rate, index == 0)
            print(f"{rate:>8} {f['sent']:>6} {f['samples']!s:>8} {f['detected']!s:>9} {f['nearest']!s:>8}  "
                  f"{f['1st percentile']} .. {f['99th percentile']}, {f['Interval std dev']}")
    finally:
        quib.stop()
    for mode in ("Raw", "Framework"):
        quib = start_quib(atspi, args.quib, workdir, compositor.socket, "cpu-" + mode.lower())
        shares = []
        try:
            open_setup(quib, injector, mode, seconds=10)
            for index in range(args.cpu_runs):
                f, _ = run(quib, injector, 8000, index == 0, inject_ms=9000)
                shares.append(100 * f["cpu"] / f["wall"])
                print(f"{mode} run {index + 1}: capture {f['cpu']:.2f} s CPU over {f['wall']:.2f} s "
                      f"({shares[-1]:.1f}% of one core); {f['samples']} of {f['sent']} reports counted")
        finally:
            quib.stop()
        print(f"{mode}: median during capture at 8000 Hz on Wayland: {statistics.median(shares):.1f}% of one core")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quib", required=True)
    parser.add_argument("--inject", required=True)
    parser.add_argument("--measure", action="store_true", help="print figures instead of checking")
    parser.add_argument("--rates", default="125,250,500,1000,2000,4000,8000", help="with --measure")
    parser.add_argument("--cpu-runs", type=int, default=3, help="with --measure: 8000 Hz runs per mode")
    parser.add_argument("--in-session", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.in_session:
        # A private D-Bus session carries the accessibility bus for this run only.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv, "--in-session"])

    failures = []
    rows = []
    with tempfile.TemporaryDirectory(prefix="quib-wayland-") as workdir:
        try:
            compositor = Compositor(workdir)
        except RuntimeError as error:
            print(f"SKIP: {error}")
            return SKIPPED
        injector = None
        quib = None
        try:
            injector = Injector(args.inject, compositor.socket)
            injector.command("centre")
            atspi = load_atspi()
            atspi.get_desktop(0).get_child_count()  # starts the accessibility bus before quib looks for it
            if args.measure:
                return measure(args, atspi, workdir, compositor, injector)

            quib = start_quib(atspi, args.quib, workdir, compositor.socket, "raw")
            setup_names, raw_offered = open_setup(quib, injector, "Raw")
            for text in ("Wayland gives relative motion no device identity: every pointer's reports count.",):
                if text not in setup_names:
                    failures.append(f"the setup view lacks {text!r}")
            if not any(n and n.startswith("Wayland: each report comes with its own time") for n in setup_names):
                failures.append("the setup view does not say what raw input sees on Wayland")
            if not raw_offered:
                failures.append("Raw is not offered on Wayland: " + " | ".join(n for n in setup_names if n))
            else:
                for index, rate in enumerate(RAW_RATES):
                    figures, names = run(quib, injector, rate, index == 0)
                    figures["mode"] = "Raw"
                    rows.append(figures)
                    if figures["samples"] != figures["sent"]:
                        failures.append(f"Raw at {rate} Hz: {figures['samples']} samples of {figures['sent']} sent")
                    if figures["nearest"] != rate:
                        failures.append(f"Raw at {rate} Hz: nearest standard {figures['nearest']}")
                    if figures["Input mode"] != "Raw":
                        failures.append(f"Raw at {rate} Hz: the run used {figures['Input mode']}")
                    if not any(n and n.startswith("Raw times: each report's own time") for n in names):
                        failures.append(f"Raw at {rate} Hz: the caption does not say the times are measured")
                    if rate <= 1000:
                        # The injector times its events to the millisecond at exact multiples of the period.
                        nominal = f"{1_000_000 // rate} \u00b5s"
                        if (figures["1st percentile"], figures["99th percentile"]) != (nominal, nominal):
                            failures.append(f"Raw at {rate} Hz: intervals {figures['1st percentile']} to "
                                            f"{figures['99th percentile']}, expected {nominal} from the events' times")
            quib.stop()

            quib = start_quib(atspi, args.quib, workdir, compositor.socket, "framework")
            open_setup(quib, injector, "Framework")
            figures, _ = run(quib, injector, 1000, True)
            figures["mode"] = "Framework"
            rows.append(figures)
            if figures["Input mode"] != "Framework" or figures["detected"] is None:
                failures.append(f"Framework at 1000 Hz: no result ({figures})")
            quib.stop()

            x_display = compositor.x_display()
            if x_display is None:
                print("XWayland check skipped: no XWayland display to reach (the xwayland and x11-xserver-utils packages)")
            else:
                quib = start_quib(atspi, args.quib, workdir, compositor.socket, "xwayland", x_display)
                setup_names, raw_offered = open_setup(quib, injector, "Raw")
                if not any(n and n.startswith("XWayland: raw motion arrives only while the pointer is over this "
                                              "window") for n in setup_names):
                    failures.append("on XWayland the setup does not say what raw input sees there")
                if raw_offered:
                    figures, _ = run(quib, injector, 1000, True)
                    figures["mode"] = "Raw/XWayland"
                    rows.append(figures)
        except RuntimeError as error:
            failures.append(str(error))
        finally:
            if quib is not None:
                quib.stop()
            if injector is not None:
                injector.stop()
            compositor.stop()

    print(f"{'mode':<10} {'injected':>8} {'sent':>6} {'detected':>9} {'nearest':>8} {'samples':>8}  intervals p1..p99")
    for r in rows:
        show = lambda v: "-" if v is None else str(v)
        print(f"{r['mode']:<10} {r['rate']:>8} {r['sent']:>6} {show(r['detected']):>9} {show(r['nearest']):>8} "
              f"{show(r['samples']):>8}  {show(r.get('1st percentile'))} .. {show(r.get('99th percentile'))}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(rows)} runs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
