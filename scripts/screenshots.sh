#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshots: the real Tesk, under Xvfb, in a network of
# its own with the demo fleet (scripts/netns.sh), driven with xdotool as an
# operator would drive it. Refresh them whenever the windows change:
#
#   sudo bash scripts/screenshots.sh [OUTPUT_DIR]    (default: docs)
#
# Dialogs are closed with Cancel, so nothing is ever sent to a unit.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$TESK_ROOT/scripts/netns.sh"
tesk_netns_require_root "The screenshot script"
out=$(realpath -m "${1:-$TESK_ROOT/docs}")
mkdir -p "$out"

build="$TESK_ROOT/build/run"
tesk_install_deps
cmake -S "$TESK_ROOT" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tesk unitsim >/dev/null

source "$TESK_ROOT/scripts/demo_fleet.sh"
tesk_demo_up "$build"
tesk_demo_start_tesk "$build" 1280x1024x24

# Waits for a visible window with exactly this title and prints its id.
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .; }
window_gone() { ! visible_window "$1" >/dev/null; }
window_named() {
  tesk_wait_until 10 visible_window "$1" && return 0
  echo "No window \"$1\" appeared." >&2
  return 1
}

# Waits until the simulator has been sent a status request for ADDRESS
# N times in all: selecting a unit asks it for its status.
status_requests_at_least() {
  [ "$(grep '"name":"MSG_GET_STATUS"' "$TESK_SIM_LOG" | grep -c "\"to\":\"$1\"")" -ge "$2" ]
}
status_requests_reach() {
  tesk_wait_until "${3:-10}" status_requests_at_least "$1" "$2" && return 0
  echo "No status request reached $1." >&2
  return 1
}

# focus WINDOW [XDOTOOL COMMANDS...]: focuses the window, then runs the
# commands chained after it (a key, say). xdotool's --sync waits for the
# focus to move for as long as that takes, so it is given ten seconds.
focus() {
  timeout 10 xdotool windowfocus --sync "$@" && return 0
  echo "Window $1 did not take the focus." >&2
  return 1
}

# Lets the window paint what it was just given.
settle() { sleep 0.7; }

shot() {
  import -window "$1" "$out/$2"
  echo "$out/$2"
}

main=$(window_named Tesk)
focus "$main"
status_requests_reach 10.77.1.10 1  # the first unit listed, Lobby-Zones, is selected by itself
settle

# Clicks the list row at Y (window pixels) until the unit at ADDRESS is
# asked for its status, which selecting it does.
select_row() {
  local y=$1 address=$2
  for _ in 1 2 3; do
    xdotool mousemove --window "$main" 100 "$y" click 1
    if status_requests_reach "$address" 1 3 2>/dev/null; then return 0; fi
  done
  echo "Clicking the row of $address selected nothing." >&2
  return 1
}

# The list's rows are 23 pixels apart below its header; master-dhcp is the
# sixth of the sorted demo fleet.
select_row 180 10.77.1.20
settle
shot "$main" main-window.png

# Each dialog through its menu item, from the keyboard. Opening Tools (alt+t)
# marks its first item, Update Network; Down moves to the next item past the
# separators. (Its "u" mnemonic is shared by two items, so it is not used.)
dialog() {
  local keys=$1 title=$2 file=$3 id
  focus "$main"
  # shellcheck disable=SC2086
  xdotool key --delay 150 $keys
  id=$(window_named "$title")
  settle
  shot "$id" "$file"
  focus "$id" key Escape
  tesk_wait_until 10 window_gone "$title" || {
    echo "The dialog \"$title\" did not close." >&2
    return 1
  }
}
dialog "alt+t n" "Tesk: Change Network settings" network-dialog.png
dialog "alt+t Down Return" "Tesk: NTP Servers" ntp-dialog.png
dialog "alt+h a" "About Tesk" about.png

# The time zone dialog opens on a display's zone table, which the display
# sends when asked: select the long-form display World-Wall first.
select_row 226 10.77.1.11
focus "$main"
xdotool key --delay 150 alt+t Down Down Return
if id=$(window_named "Tesk: Change Time Zone settings" 2>/dev/null); then
  settle
  shot "$id" time-zone-dialog.png
  focus "$id" key Escape
else
  echo "No time zone dialog opened: that screenshot is left as it was." >&2
fi
