"""Drives the real quib through its accessibility tree (AT-SPI), as assistive
technology would: shared by the end-to-end scripts."""

import argparse
import os
import subprocess
import sys
import time


SKIPPED = 77


def start(parser):
    """Parses the script's arguments (--quib and the parser's own) and readies the
    accessibility bus. Returns (args, Atspi), or (None, None) when there is no X
    display and the script should exit SKIPPED. The script re-runs itself inside a
    private D-Bus session, which carries the accessibility bus for this run only."""
    parser.add_argument("--quib", required=True)
    parser.add_argument("--in-session", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("SKIP: no X display (run under scripts/with_test_services.sh)")
        return None, None
    if not args.in_session:
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv, "--in-session"])
    atspi = load_atspi()
    atspi.get_desktop(0).get_child_count()  # starts the accessibility bus before quib looks for it
    return args, atspi


class Checks:
    """Named checks that go on after a failure; summary() prints 'N passed, N failed'."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, condition, what):
        if condition:
            self.passed += 1
            print("ok    " + what)
        else:
            self.failed += 1
            print("FAIL  " + what)

    def summary(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0


def load_atspi():
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    return Atspi


def vanished(error):
    """Whether an AT-SPI call failed because its object is gone from quib's tree (the
    object path no longer exists), as happens to a view's nodes while it is replaced."""
    return getattr(error, "domain", None) == "atspi_error" and "No such object path" in str(error)


class Quib:
    """The running quib process and its accessible tree."""

    def __init__(self, atspi, executable, workdir, arguments=(), environment=None):
        self.atspi = atspi
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # Keep the settings database away from the user's files.
        env["HOME"] = workdir
        env["XDG_DATA_HOME"] = os.path.join(workdir, "data")
        env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
        env.update(environment or {})
        self.log = open(os.path.join(workdir, "quib.log"), "w")
        self.process = subprocess.Popen([executable, *arguments], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for(self.find_app, 20, "quib on the accessibility bus")
        self.frame = wait_for(lambda: self.app.get_child_at_index(0) if self.app.get_child_count() else None, 10,
                              "quib's window")

    def windows(self):
        """quib's visible X windows."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                              capture_output=True, text=True).stdout.split()

    def focus(self):
        """Gives quib's window the keyboard focus (there is no window manager to do it)."""
        for window in self.windows():
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)

    def screenshot(self, path):
        """Saves quib's window as a PNG."""
        subprocess.run(["import", "-window", self.windows()[-1], path], check=True)

    def find_app(self):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                pass
        return None

    def nodes(self, node=None):
        """The nodes shown from node (quib's window by default) down, parents first. A node
        that leaves the tree while it is walked (the screen changing its view) is passed
        over with what was below it."""
        node = node or self.frame
        stack = [node]
        while stack:
            current = stack.pop()
            try:
                if current is not self.frame and not current.get_state_set().contains(self.atspi.StateType.SHOWING):
                    continue
                children = [current.get_child_at_index(i) for i in range(current.get_child_count() - 1, -1, -1)]
            except Exception as error:
                if vanished(error):
                    continue
                raise
            yield current
            stack.extend(child for child in children if child is not None)

    def named_nodes(self, role=None):
        """(node, name) for each node shown, of that role if one is given; nodes that leave
        the tree while they are read are passed over as in nodes()."""
        self.app.clear_cache()
        for node in self.nodes():
            try:
                if role is not None and node.get_role_name() != role:
                    continue
                name = node.get_name()
            except Exception as error:
                if vanished(error):
                    continue
                raise
            yield node, name

    def names(self):
        return [name for _, name in self.named_nodes()]

    def names_of(self, role):
        """The names of the nodes shown with that role ("push button", "label", "check box")."""
        return [name for _, name in self.named_nodes(role)]

    def nodes_of(self, role):
        """The nodes shown with that role."""
        return [node for node, _ in self.named_nodes(role)]

    def find(self, name, role=None):
        return next((node for node, shown in self.named_nodes(role) if shown == name), None)

    def press(self, name):
        """Presses the button with that name, as a screen reader would."""

        def attempt():
            self.app.clear_cache()
            button = self.find(name)
            return button is not None and self.atspi.Action.do_action(button, 0)

        wait_for(attempt, 10, f'button "{name}"')

    def open_card(self, title, ready):
        """Presses OPEN on the home screen's card with that title and waits for the
        text ready on the screen it opens."""
        heading = wait_for(lambda: self.find(title), 10, f"the {title} card")
        # The card itself carries its title as name; so does its title label.
        card = heading if heading.get_child_count() > 0 else heading.get_parent()
        for i in range(card.get_child_count()):
            child = card.get_child_at_index(i)
            if child.get_name() == "OPEN":
                self.atspi.Action.do_action(child, 0)
                break
        wait_for(lambda: self.find(ready), 10, f"{ready!r} on the screen behind {title}")

    def centre(self):
        extents = self.atspi.Component.get_extents(self.frame, self.atspi.CoordType.SCREEN)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


HOME_CARDS = ["LATENCY TEST", "MEMORY TEST", "PRECISION TEST", "POLLING RATE"]


def check_home_screen(quib, checks):
    """The home screen read through AT-SPI: the four test cards with their OPEN buttons, History, Settings and
    About."""
    buttons = wait_for(lambda: (b := quib.names_of("push button")) and "OPEN" in b and b, 10, "the home screen")
    checks.check(sorted(buttons) == ["About", "History", "OPEN", "OPEN", "OPEN", "OPEN", "Settings"],
                 "home buttons are named by their text: %s" % sorted(buttons))
    labels = quib.names_of("label")
    for card in HOME_CARDS:
        checks.check(card in labels, "the card %r is on the home screen" % card)


def wait_for(probe, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            result = probe()
        except Exception:
            result = None
        if result:
            return result
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


