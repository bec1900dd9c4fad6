#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screen reader's ear on the accessibility bus, for scripts/bench-a11y.sh:
registers for every object event, as a reader does, prints "listening" once
registered, and takes events until it is ended. Prints how many it took
when it ends.

usage: bus_listener.py
"""
import signal
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def main():
    taken = [0]

    def take(_event):
        taken[0] += 1

    listener = Atspi.EventListener.new(take)
    listener.register("object:")
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("listening", flush=True)
    loop.run()
    print(f"events taken: {taken[0]}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
