#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Waits until a text field of process PID holds a line that starts with
PREFIX, and prints that line. Reads the windows through the accessibility
bus, as a screen reader would. Exits 1 when no such line appears within
TIMEOUT seconds, printing the text fields it last saw.

usage: read_texts.py PID TIMEOUT PREFIX
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TEXT_ROLES = {"text", "entry"}


def texts(node, found):
    if node is None:
        return
    if node.get_role_name() in TEXT_ROLES:
        found.append(Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)))
    for i in range(node.get_child_count()):
        texts(node.get_child_at_index(i), found)


def fields_of(pid):
    found = []
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                texts(app, found)
        except GLib.Error:
            continue  # the application went away while it was being read
    return found


def main():
    pid, timeout, prefix = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    deadline = time.monotonic() + timeout
    seen = []
    while time.monotonic() < deadline:
        seen = fields_of(pid)
        for field in seen:
            for line in field.split("\n"):
                if line.startswith(prefix):
                    print(line)
                    return 0
        time.sleep(0.05)
    print("\n---\n".join(seen))
    return 1


if __name__ == "__main__":
    sys.exit(main())
