#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the main window of process PID as a screen reader would, once one of
its text fields holds a line that starts with PREFIX, and prints it as JSON:

  {"menus": [{"name": "&-less title", "items": ["item", ...]}, ...],
   "lines": [{"text": "Caption:\\tvalue", "value_x": 123, "caption_end_x": 98}, ...]}

"menus" are the menu bar's menus in order, each with its items (separators
left out); "lines" are the lines of that text field, each with the screen x
of the first character after its first tab and of that tab (null for a line
without one), so that a caller can see whether the values stand in one column. Exits 1
when no such line appears within TIMEOUT seconds, printing the fields seen.

usage: read_window.py PID TIMEOUT PREFIX
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TEXT_ROLES = {"text", "entry"}


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def find_all(node, role, found):
    if node.get_role_name() == role:
        found.append(node)
    for child in children(node):
        find_all(child, role, found)
    return found


def menus_of(app):
    bars = find_all(app, "menu bar", [])
    if not bars:
        return []
    menus = []
    for menu in children(bars[0]):
        items = [
            item.get_name()
            for item in children(menu)
            if item.get_role_name() in {"menu item", "check menu item", "menu"}
        ]
        menus.append({"name": menu.get_name(), "items": items})
    return menus


def lines_of(field):
    count = Atspi.Text.get_character_count(field)
    text = Atspi.Text.get_text(field, 0, count)
    lines = []
    start = 0
    for line in text.split("\n"):
        tab = line.find("\t")
        value_x = caption_end_x = None
        if 0 <= tab < len(line) - 1:
            box = Atspi.Text.get_character_extents(field, start + tab + 1, Atspi.CoordType.SCREEN)
            value_x = box.x
            box = Atspi.Text.get_character_extents(field, start + tab, Atspi.CoordType.SCREEN)
            caption_end_x = box.x
        lines.append({"text": line, "value_x": value_x, "caption_end_x": caption_end_x})
        start += len(line) + 1
    return lines


def apps_of(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                yield app
        except GLib.Error:
            continue  # the application went away while it was being read


def main():
    pid, timeout, prefix = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    deadline = time.monotonic() + timeout
    seen = []
    while time.monotonic() < deadline:
        seen = []
        for app in apps_of(pid):
            try:
                for field in find_all(app, "text", []) + find_all(app, "entry", []):
                    lines = lines_of(field)
                    seen.append("\n".join(line["text"] for line in lines))
                    if any(line["text"].startswith(prefix) for line in lines):
                        print(json.dumps({"menus": menus_of(app), "lines": lines},
                                         ensure_ascii=False))
                        return 0
            except GLib.Error:
                continue
        time.sleep(0.05)
    print("\n---\n".join(seen))
    return 1


if __name__ == "__main__":
    sys.exit(main())
