#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints the texts of the alert box that process PID shows, one per line.

Reads the box through the accessibility bus, as a screen reader would: the
toolkit draws the box itself and nothing else tells what it says. Exits 1
when no such box with text appears within TIMEOUT seconds.

usage: read_alert.py PID TIMEOUT
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BOX_ROLES = {"alert", "dialog"}


def labels(node, found):
    if node is None:
        return
    if node.get_role_name() == "label":
        text = node.get_name()
        if text:
            found.append(text)
    for i in range(node.get_child_count()):
        labels(node.get_child_at_index(i), found)


def box_texts(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                if window is not None and window.get_role_name() in BOX_ROLES:
                    found = []
                    labels(window, found)
                    if found:
                        return found
        except GLib.Error:
            continue  # the application went away while it was being read
    return None


def main():
    pid, timeout = int(sys.argv[1]), float(sys.argv[2])
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        texts = box_texts(pid)
        if texts:
            print("\n".join(texts))
            return 0
        time.sleep(0.05)
    return 1


if __name__ == "__main__":
    sys.exit(main())
