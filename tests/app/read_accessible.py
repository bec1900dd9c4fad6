#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the main window of process PID through the accessibility bus, as a
screen reader would, acts on it as a reader's user would, and checks what it
hears. But for the dialog cases, the window lists the units beta (MAC
...:02), alpha (...:01) and gamma (...:03), announced before this starts;
more datagrams of the unit are sent by TESK_TEST_ANNOUNCE.

  rows       the unit list is a table named "Units" with the columns
             Hostname and MAC and one row per unit, sorted, each cell a table
             cell named by its text; the status bar reads "Device Count 3"
  select     a reader's selection of the second row is the list's: it is
             announced (selection-changed, the cells' selected state), the
             table reports it alone, and the detail pane shows that unit
  activate   Enter on the focused list turns the selected row red: its cells
             are then described as "Activated", the others not
  status     Scan empties the list and, with no network to send on, the
             status bar's new text is announced by name
  dialogs    with one unit (alpha) and its status: the network, NTP and
             time zone dialogs have the dialog role, every entry a name
             after its label, the focus on their first control, and Escape
             closes them
  zone_focus with one short-form unit: its time zone dialog, whose page
             settings are fixed, opens with the focus on the first control
             that is not, so Escape closes it

Every wait has a deadline of TIMEOUT seconds. Prints "ok WHAT" for each
check that held and "FAIL WHAT: ..." for each that did not; exits 1 on any
failure.

usage: read_accessible.py PID TIMEOUT CASE
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

UNITS = [["alpha", "00:1A:2B:3C:4D:01"], ["beta", "00:1A:2B:3C:4D:02"],
         ["gamma", "00:1A:2B:3C:4D:03"]]
NO_NETWORK = "No network: the discovery could not be sent"


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, what, held, seen=""):
        if held:
            print(f"ok {what}")
        else:
            self.failed += 1
            print(f"FAIL {what}: {seen}")
        return held


def app_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that went away while it was read
    return None


def find_all(node, wanted, found, depth=0):
    """Every descendant of NODE for which WANTED(node) holds, outside the
    table's cells and the parts a combo box is made of: a reader reads the
    table and the combo box."""
    if node is None or depth > 40:
        return found
    try:
        if wanted(node):
            found.append(node)
        if node.get_role_name() in ("table", "combo box"):
            return found
        for i in range(node.get_child_count()):
            find_all(node.get_child_at_index(i), wanted, found, depth + 1)
    except GLib.Error:
        pass  # a node that went while it was read
    return found


def find(node, role, name=None):
    hits = find_all(node, lambda n: n.get_role_name() == role
                    and (name is None or n.get_name() == name), [])
    return hits[0] if hits else None


def pump_until(timeout, condition):
    """Runs the main loop, so that events arrive, until CONDITION() holds or
    TIMEOUT seconds pass; returns whether it held."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        try:
            if condition():
                return True
        except GLib.Error:
            pass
        if time.monotonic() >= deadline:
            return False
        if not context.iteration(False):
            time.sleep(0.02)


def table_rows(table):
    rows, columns = Atspi.Table.get_n_rows(table), Atspi.Table.get_n_columns(table)
    return [[Atspi.Table.get_accessible_at(table, r, c).get_name() for c in range(columns)]
            for r in range(rows)]


def texts_of(app):
    fields = find_all(app, lambda n: n.get_role_name() in ("text", "entry"), [])
    return [Atspi.Text.get_text(f, 0, Atspi.Text.get_character_count(f)) for f in fields]


class Listener:
    """Events of the given kinds, from the moment they are registered."""

    def __init__(self, kinds):
        self.events = []
        self.listener = Atspi.EventListener.new(self.events.append)
        for kind in kinds:
            self.listener.register(kind)

    def saw(self, kind, source_role=None, value=None):
        for event in self.events:
            try:
                if not event.type.startswith(kind):
                    continue
                if source_role and event.source.get_role_name() != source_role:
                    continue
                if value is not None and event.any_data != value:
                    continue
                return True
            except GLib.Error:
                continue
        return False

    def seen(self):
        return sorted({e.type for e in self.events})


def listed(app, timeout):
    """The unit table once it lists the three units, or None."""
    found = {}

    def ready():
        found["table"] = find(app, "table")
        return found["table"] is not None and table_rows(found["table"]) == UNITS

    return found["table"] if pump_until(timeout, ready) else found.get("table")


def case_rows(app, timeout, checks):
    table = listed(app, timeout)
    if not checks.check("a table in the window", table is not None):
        return
    checks.check("the table's name is Units", table.get_name() == "Units", repr(table.get_name()))
    heads = [Atspi.Table.get_column_description(table, c)
             for c in range(Atspi.Table.get_n_columns(table))]
    checks.check("the columns are Hostname and MAC", heads == ["Hostname", "MAC"], heads)
    rows = table_rows(table)
    checks.check("one row per unit, sorted by host name, with its MAC", rows == UNITS, rows)
    roles = {table.get_child_at_index(i).get_role_name() for i in range(table.get_child_count())}
    checks.check("every child of the table is a table cell", roles == {"table cell"}, roles)
    checks.check("the children are the rows' cells, row after row",
                 [table.get_child_at_index(i).get_name() for i in range(table.get_child_count())]
                 == [name for row in UNITS for name in row])
    status = find(app, "status bar")
    if checks.check("a status bar in the window", status is not None):
        pump_until(timeout, lambda: status.get_name() == "Device Count 3")
        checks.check("the status bar reads Device Count 3", status.get_name() == "Device Count 3",
                     repr(status.get_name()))


def heard_by_window(events, table, timeout):
    """Selects rows 0 and 2 in turn until the window announces a selection
    change: a listener's registration reaches the window on its own time,
    and only from then on does it send the events."""
    deadline = time.monotonic() + timeout
    row = 0
    while time.monotonic() < deadline:
        Atspi.Table.add_row_selection(table, row)
        if pump_until(0.5, lambda: events.saw("object:selection-changed", "table")):
            events.events.clear()
            return True
        row = 2 - row
    return False


def case_select(app, timeout, checks):
    table = listed(app, timeout)
    if not checks.check("the table lists the units", table is not None):
        return
    events = Listener(["object:selection-changed", "object:state-changed:selected"])
    if not checks.check("the window announces selection changes",
                        heard_by_window(events, table, timeout), events.seen()):
        return
    checks.check("the reader's selection of row 1 is taken",
                 Atspi.Table.add_row_selection(table, 1))
    checks.check("the selection change is announced",
                 pump_until(timeout, lambda: events.saw("object:selection-changed", "table")),
                 events.seen())
    checks.check("the cells of row 1 say they are selected",
                 pump_until(timeout, lambda: events.saw("object:state-changed:selected",
                                                        "table cell")), events.seen())
    checks.check("the table reports row 1 alone selected",
                 list(Atspi.Table.get_selected_rows(table)) == [1],
                 list(Atspi.Table.get_selected_rows(table)))
    states = [Atspi.Table.get_accessible_at(table, r, 1).get_state_set().contains(
        Atspi.StateType.SELECTED) for r in range(3)]
    checks.check("only row 1's MAC cell is selected", states == [False, True, False], states)
    checks.check("the detail pane shows the selected unit",
                 pump_until(timeout, lambda: any("\tbeta" in t for t in texts_of(app))),
                 texts_of(app))


def case_activate(app, timeout, checks):
    table = listed(app, timeout)
    if not checks.check("the table lists the units", table is not None):
        return
    Atspi.Table.add_row_selection(table, 2)
    checks.check("the table takes the keyboard focus", Atspi.Component.grab_focus(table))
    checks.check("the table holds the focus",
                 pump_until(timeout, lambda: table.get_state_set().contains(
                     Atspi.StateType.FOCUSED)))
    checks.check("Enter is typed", subprocess.run(["xdotool", "key", "Return"]).returncode == 0)

    def described():
        return [Atspi.Table.get_accessible_at(table, r, c).get_description() or ""
                for r in range(3) for c in range(2)]

    want = ["", "", "", "", "Activated", "Activated"]
    checks.check("only the activated row's cells are described as Activated",
                 pump_until(timeout, lambda: described() == want), described())


def case_status(app, timeout, checks):
    table = listed(app, timeout)
    status = find(app, "status bar")
    if not checks.check("the table and the status bar", table is not None and status is not None):
        return
    # Registered in this order, so the window knows of the first two once it
    # announces the third.
    events = Listener(["object:property-change:accessible-name", "object:row-deleted",
                       "object:selection-changed"])
    if not checks.check("the window announces changes", heard_by_window(events, table, timeout),
                        events.seen()):
        return
    scan = find(app, "menu item", "Scan Network")
    if not checks.check("a Scan Network menu item", scan is not None):
        return
    checks.check("Scan is chosen", Atspi.Action.do_action(scan, 0))
    checks.check("the list is emptied",
                 pump_until(timeout, lambda: Atspi.Table.get_n_rows(table) == 0),
                 Atspi.Table.get_n_rows(table))
    checks.check("the status bar's new text is announced",
                 pump_until(timeout, lambda: events.saw("object:property-change:accessible-name",
                                                        "status bar", NO_NETWORK)),
                 [(e.type, e.any_data) for e in events.events])
    checks.check("the status bar reads the failure", status.get_name() == NO_NETWORK,
                 repr(status.get_name()))


ENTRY_ROLES = {"text", "entry", "combo box", "spin button", "check box"}


def focused_in(node, depth=0):
    """The control under NODE that holds the keyboard focus: a combo box
    holds it when one of its parts does."""
    if node is None or depth > 40:
        return None
    try:
        if node.get_state_set().contains(Atspi.StateType.FOCUSED):
            return node
        for i in range(node.get_child_count()):
            if focused_in(node.get_child_at_index(i), depth + 1) is not None:
                return node if node.get_role_name() == "combo box" else focused_in(
                    node.get_child_at_index(i), depth + 1)
    except GLib.Error:
        pass
    return None


def check_focus(dialog, title, wanted, timeout, checks):
    """The control that holds the focus once the dialog is open is WANTED
    (role, name)."""
    def at():
        control = focused_in(dialog)
        return control is not None and (control.get_role_name(), control.get_name()) == wanted

    control = focused_in(dialog)
    checks.check(f"{title!r} opens with the focus on {wanted}", pump_until(timeout, at),
                 control and (control.get_role_name(), control.get_name()))


def open_dialog(app, title, opener, timeout, checks):
    """Opens a dialog by OPENER() and gives it the input focus, as a window
    manager would; returns it, or None."""
    opener()
    found = {}

    def shown():
        found["dialog"] = find_all(app, lambda n: n.get_name() == title and
                                   n.get_role_name() in ("dialog", "frame"), [])
        return bool(found["dialog"])

    if not checks.check(f"the window {title!r} opens", pump_until(timeout, shown)):
        return None
    dialog = found["dialog"][0]
    checks.check(f"{title!r} has the dialog role", dialog.get_role_name() == "dialog",
                 dialog.get_role_name())
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                             capture_output=True, text=True).stdout.split()
    checks.check(f"{title!r} takes the input focus", bool(windows) and subprocess.run(
        ["xdotool", "windowfocus", "--sync", windows[0]]).returncode == 0, windows)
    return dialog


def check_names(dialog, title, wanted, checks):
    entries = find_all(dialog, lambda n: n.get_role_name() in ENTRY_ROLES, [])
    nameless = [n.get_role_name() for n in entries if not n.get_name()]
    checks.check(f"every entry of {title!r} has a name", not nameless, nameless)
    names = [n.get_name() for n in entries]
    missing = [w for w in wanted if w not in names]
    checks.check(f"{title!r} names its entries after their labels", not missing,
                 f"missing {missing} among {names}")


def close_by_escape(app, dialog, title, timeout, checks):
    """Escape closes the dialog: it reaches it only through a focused
    control."""
    subprocess.run(["xdotool", "key", "Escape"])

    def gone():
        return not find_all(app, lambda n: n.get_name() == title and
                            n.get_role_name() == "dialog", [])

    checks.check(f"Escape closes {title!r}", pump_until(timeout, gone))


def keys(*typed):
    """Types TYPED into the main window, given the input focus first as a
    window manager would when its dialog closes. (A menu item's action
    would not do: the reader's call returns only once the dialog it opens
    has closed.)"""
    def press():
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tesk$"],
                                 capture_output=True, text=True).stdout.split()
        return (bool(windows)
                and subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]]).returncode == 0
                and subprocess.run(["xdotool", "key", "--delay", "100", *typed]).returncode == 0)
    return press


def unit_sends(*args):
    return lambda: subprocess.run([os.environ["TESK_TEST_ANNOUNCE"], *args]).returncode == 0


def one_unit(app, timeout, checks):
    """Waits for the one unit listed, selected, and gives it a status."""
    found = {}

    def selected():
        found["table"] = find(app, "table")
        return (found["table"] is not None and Atspi.Table.get_n_rows(found["table"]) == 1
                and list(Atspi.Table.get_selected_rows(found["table"])) == [0])

    if not checks.check("the unit is listed and selected", pump_until(timeout, selected)):
        return False
    unit_sends("--status")()
    return checks.check("the unit's status is shown", pump_until(
        timeout, lambda: any("Synchronisation" in t for t in texts_of(app))), texts_of(app))


ZONE_DIALOG = "Tesk: Change Time Zone settings"
ZONE_NAMES = [f"Zone {r} {what}" for r in range(1, 6) for what in ("legend", "location")]


def case_dialogs(app, timeout, checks):
    if not one_unit(app, timeout, checks):
        return
    for title, opener, wanted, first in [
            ("Tesk: Change Network settings", keys("alt+t", "Return"),
             ["Host Name", "IP Mode", "IP Address", "Subnet", "Gateway"], ("text", "Host Name")),
            ("Tesk: NTP Servers", keys("alt+t", "Down", "Return"),
             [f"NTP Server {k} address" for k in range(1, 5)]
             + [f"Enable NTP Server {k}" for k in range(1, 5)],
             ("check box", "Enable NTP Server 1")),
            (ZONE_DIALOG, unit_sends("--zone-table", "long"),
             ["Number of Time Zone Pages", "Page hold time"] + ZONE_NAMES,
             ("combo box", "Number of Time Zone Pages"))]:
        dialog = open_dialog(app, title, opener, timeout, checks)
        if dialog is None:
            continue
        check_names(dialog, title, wanted, checks)
        check_focus(dialog, title, first, timeout, checks)
        close_by_escape(app, dialog, title, timeout, checks)


def case_zone_focus(app, timeout, checks):
    """A short-form unit's zone dialog has its page settings disabled: the
    focus goes to the first control that is not."""
    if not one_unit(app, timeout, checks):
        return
    dialog = open_dialog(app, ZONE_DIALOG, unit_sends("--zone-table", "short"), timeout, checks)
    if dialog is None:
        return
    check_names(dialog, ZONE_DIALOG, ZONE_NAMES, checks)
    # The page settings are fixed: Tab's first stop is the pages' tabs.
    check_focus(dialog, ZONE_DIALOG, ("page tab list", ""), timeout, checks)
    close_by_escape(app, dialog, ZONE_DIALOG, timeout, checks)


CASES = {"rows": case_rows, "select": case_select, "activate": case_activate,
         "status": case_status, "dialogs": case_dialogs, "zone_focus": case_zone_focus}


def main():
    pid, timeout, case = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    checks = Checks()
    found = {}
    if not checks.check("the window is on the accessibility bus",
                        pump_until(timeout, lambda: found.setdefault("app", app_of(pid)) or
                                   found.pop("app"))):
        return 1
    CASES[case](found["app"], timeout, checks)
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
