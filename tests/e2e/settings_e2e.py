#!/usr/bin/python3
"""End-to-end run of the settings screen with the real quib and its database on disk.

A fresh start shows the defaults and writes nothing; choosing 44100 Hz with the
keyboard stores that key alone in quib.db and restarts the audio engine (through
the sound server in PULSE_SERVER, or failing with the engine's text where there
is none); a second start reads the stored value back. A choice made right before
SIGTERM, while another program holds the database's write lock for a moment, is
on disk after quib has ended. A start with a relative XDG_DATA_HOME ignores it and
uses ~/.local/share; a buffer size stored there as text that is no number is
named on the screen and left as it is when the sample rate changes. Exits 77
(skipped) without a display. Prints 'N passed, N failed' at the end."""

import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

from quib_atspi import SKIPPED, Checks, Quib, key, start, wait_for

def combo_boxes(quib):
    """The sample-rate and buffer-size lists, in that order (each is named by its choice)."""
    boxes = quib.nodes_of("combo box")
    return boxes if len(boxes) == 2 else None


def open_settings(quib):
    quib.focus()
    quib.press("Settings")
    return wait_for(lambda: combo_boxes(quib), 10, "the settings screen")


def database_path(workdir):
    return os.path.join(workdir, "data", "Zarvo", "quib", "quib.db")


def home_database_path(workdir):
    """Where quib keeps its file when XDG_DATA_HOME is not to be used (HOME is workdir)."""
    return os.path.join(workdir, ".local", "share", "Zarvo", "quib", "quib.db")


def stored_settings(workdir, path=None):
    path = path or database_path(workdir)
    if not os.path.exists(path):
        return None
    with sqlite3.connect(path) as db:
        return dict(db.execute("SELECT name, value FROM Settings").fetchall())


def choose_one_up(quib, box):
    """Opens the list with a click, as a user would, and chooses the entry above with the keyboard."""
    area = quib.atspi.Component.get_extents(box, quib.atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(area.x + area.width // 2), str(area.y + area.height // 2),
                    "click", "1"], check=True)
    wait_for(lambda: any(n.get_role_name() in ("list", "list item") for n in quib.nodes()) or None, 5,
             "the open list")
    key("Up")
    key("Return")


def status_line(quib):
    return next((n for n in quib.names() if n and n.startswith(("Audio reinitialized: ", "Audio init failed: "))),
                None)


def main():
    args, atspi = start(argparse.ArgumentParser(description=__doc__))
    if args is None:
        return SKIPPED
    checks = Checks()
    check = checks.check
    with tempfile.TemporaryDirectory(prefix="quib-settings-e2e-") as workdir:
        quib = Quib(atspi, args.quib, workdir)
        try:
            rate, buffer = open_settings(quib)
            check([rate.get_name(), buffer.get_name()] == ["48000 Hz", "256 samples (~5.3 ms)"],
                  "a fresh start shows 48000 Hz and 256 samples (~5.3 ms)")
            names = quib.names()
            check("Sample Rate" in names and "Buffer Size" in names, "both lists are labelled")
            check(stored_settings(workdir) in (None, {}), "a fresh start stores nothing")

            # 48000 is the last of 22050, 44100, 48000: one step up chooses 44100.
            choose_one_up(quib, rate)
            status = wait_for(lambda: status_line(quib), 15, "the status line")
            print("      status: " + status)
            check(status == "Audio reinitialized: 44100 Hz / 256 samples (~5.8 ms)" or
                  status.startswith("Audio init failed: "), "choosing 44100 Hz restarts the audio engine")
            if os.environ.get("PULSE_SERVER"):
                check(status.startswith("Audio reinitialized: "), "with a sound server the engine starts")
            stored = wait_for(lambda: (s := stored_settings(workdir)) and s, 5, "the rate stored")
            check(stored == {"audio-sample-rate": "44100"},
                  "quib.db holds audio-sample-rate 44100 and nothing else: %s" % stored)
        finally:
            quib.stop()

        quib = Quib(atspi, args.quib, workdir)
        try:
            open_settings(quib)
            shown = wait_for(lambda: (b := combo_boxes(quib)) and b[0].get_name() == "44100 Hz" and
                             [box.get_name() for box in b], 10, "the stored rate")
            check(shown == ["44100 Hz", "256 samples (~5.8 ms)"],
                  "a second start reads 44100 Hz and 256 samples (~5.8 ms) back from disk")

            # Another program (a second quib, say) holds the write lock while the user
            # picks 22050 Hz and quib is told to end at once.
            holder = sqlite3.connect(database_path(workdir), timeout=0, isolation_level=None)
            holder.execute("BEGIN IMMEDIATE")
            try:
                choose_one_up(quib, combo_boxes(quib)[0])
                wait_for(lambda: combo_boxes(quib)[0].get_name() == "22050 Hz", 5, "the choice of 22050 Hz")
                quib.process.terminate()
                time.sleep(1.0)  # the lock is held a moment longer, then let go
            finally:
                holder.execute("ROLLBACK")
                holder.close()
            try:
                code = quib.process.wait(15)
            except subprocess.TimeoutExpired:
                code = None
            check(code == 0, "quib ends cleanly after SIGTERM (exit code %s)" % code)
        finally:
            quib.stop()
        stored = stored_settings(workdir) or {}
        check(stored.get("audio-sample-rate") == "22050",
              "the rate chosen right before SIGTERM is on disk: %s" % stored)

        check_unread_value_under_relative_data_home(atspi, args.quib, workdir, check)

    return checks.summary()


def check_unread_value_under_relative_data_home(atspi, executable, workdir, check):
    """A relative XDG_DATA_HOME is ignored: the file in ~/.local/share is used. Its buffer
    size, text that is no number, is named on the screen and survives a change of the rate."""
    relative = "quib-e2e-relative-data-home"
    path = home_database_path(workdir)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE Settings (id INTEGER PRIMARY KEY,name TEXT UNIQUE,value TEXT)")
        db.execute("INSERT INTO Settings (name, value) VALUES ('audio-sample-rate', '44100'), "
                   "('audio-buffer-size', 'abc')")
        db.execute("PRAGMA user_version = 1")
    db.close()
    quib = Quib(atspi, executable, workdir, environment={"XDG_DATA_HOME": relative})
    try:
        open_settings(quib)
        shown = wait_for(lambda: (b := combo_boxes(quib)) and b[0].get_name() == "44100 Hz" and
                         [box.get_name() for box in b], 10, "the rate stored under ~/.local/share")
        check(shown == ["44100 Hz", "256 samples (~5.8 ms)"],
              "a relative XDG_DATA_HOME is ignored: the rate comes from ~/.local/share")
        problem = next((n for n in quib.names() if n and n.startswith("Could not read the stored ")), None)
        print("      read problem: %s" % problem)
        check(problem is not None and problem.startswith("Could not read the stored buffer size ") and '"abc"' in problem,
              "the screen says the stored buffer size could not be read, and why")

        choose_one_up(quib, combo_boxes(quib)[0])  # 44100 -> 22050
        stored = wait_for(lambda: (s := stored_settings(workdir, path)) and s.get("audio-sample-rate") == "22050" and s,
                          10, "the new rate stored")
        check(stored == {"audio-sample-rate": "22050", "audio-buffer-size": "abc"},
              "a change of the rate leaves the unread buffer size as it was: %s" % stored)
    finally:
        quib.stop()
    check(not os.path.exists(relative), "nothing was made below the working directory")


if __name__ == "__main__":
    sys.exit(main())
