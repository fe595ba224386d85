#!/usr/bin/python3
"""Reads the real quib through AT-SPI, as a screen reader would: every control and
text on the home screen is exposed with its visible text as its name (no icon
ligature words), and a button pressed through its accessible action works.

Run by run_accessibility_check.sh inside a private D-Bus session with the
accessibility bus; prints 'N passed, N failed' at the end."""
import sys
import time

import pyatspi

ICON_WORDS = {"timer", "grid_view", "gps_fixed", "mouse", "visibility", "keyboard", "volume_up",
              "headphones", "play_arrow", "refresh", "arrow_back", "flag", "repeat"}

passed = 0
failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
        print("ok    " + what)
    else:
        failed += 1
        print("FAIL  " + what)


def walk(node, out):
    try:
        out.append((node.getRoleName(), node.name or "", node))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, out)
    except Exception:
        pass
    return out


def find_app(timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "quib":
                return app
        time.sleep(0.1)
    return None


def wait_for(app, predicate, timeout=5.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        nodes = walk(app, [])
        if predicate(nodes):
            return nodes
        time.sleep(0.1)
    return walk(app, [])


def names(nodes, role):
    return [name for r, name, _ in nodes if r == role]


app = find_app()
check(app is not None, "quib is on the accessibility bus")
if app is None:
    print("0 passed, 1 failed")
    sys.exit(1)

nodes = wait_for(app, lambda n: "OPEN" in names(n, "push button"))
buttons = names(nodes, "push button")
check(sorted(buttons) == ["About", "OPEN", "OPEN", "OPEN", "OPEN", "Settings"],
      "home buttons are named by their text: %s" % sorted(buttons))
texts = names(nodes, "label")
for expected in ["LATENCY TEST", "MEMORY TEST", "PRECISION TEST", "POLLING RATE", "Quibrant", "QUIB",
                 "Measure your mouse polling rate in Hz.", "R retry \u2022 S setup \u2022 Esc home/back"]:
    check(expected in texts, "text %r is readable" % expected)
check(any(t.endswith(" ms") and " fps  avg " in t for t in texts), "the frame-rate readout is readable")
leaks = [name for _, name, _ in nodes if name in ICON_WORDS]
check(not leaks, "no icon ligature word is read out: %s" % leaks)

settings = next(node for role, name, node in nodes if role == "push button" and name == "Settings")
action = settings.queryAction()
press = [i for i in range(action.nActions) if action.getName(i) in ("Press", "press", "click")]
check(bool(press), "the Settings button offers a press action")
if press:
    action.doAction(press[0])
    after = wait_for(app, lambda n: "Esc home" in names(n, "label"))
    check("Esc home" in names(after, "label"), "pressing Settings through AT-SPI opens the settings screen")

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
