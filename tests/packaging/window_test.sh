#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the installed tool and checks that its window carries the names the
# desktop matches to the installed menu entry: the X11 WM_CLASS, whose
# instance part GTK also sends as the Wayland app id, and the window icon.
#
# The tool binds the unit port and broadcasts a discovery request as soon
# as its window opens, so it runs in a network namespace of its own with
# nothing but a loopback that is down: nothing it sends leaves the
# namespace. Its lock goes to a scratch runtime directory.
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL no display: run the tests under xvfb-run" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  isolate=(unshare --net)
else
  isolate=(unshare --user --map-root-user --net)
fi
if ! "${isolate[@]}" true 2>/dev/null; then
  echo "SKIP cannot create a network namespace here (${isolate[*]})"
  exit 77
fi

prefix=$scratch/tesk
if ! install_component "$prefix" tesk; then
  echo "FAIL installing the tesk component" >&2
  exit 1
fi
desktop=$prefix/share/applications/$TESK_APP_ID.desktop
mkdir -m 700 "$scratch/run" "$scratch/home"

HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run \
  "${isolate[@]}" "$prefix/bin/tesk" >"$scratch/tesk.log" 2>&1 &
pid=$!
stop_tool() {
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
  fi
}
trap 'stop_tool; rm -rf "$scratch"' EXIT

# unshare execs the tool, so the window carries this PID; other tests show
# windows titled "Tesk" on the same display.
window=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Tesk$' | head -n 1)
if [ -z "$window" ]; then
  echo "FAIL the tool showed no window; its output:" >&2
  cat "$scratch/tesk.log" >&2
  exit 1
fi

# WM_CLASS(STRING) = "instance", "class"
wm_class=$(xprop -id "$window" WM_CLASS)
instance=$(sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\1/p' <<<"$wm_class")
class=$(sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p' <<<"$wm_class")

app_id_is_the_entry_name() {
  equals "WM_CLASS instance (the Wayland app id)" "$instance" \
    "$(basename "$desktop" .desktop)"
}
check "the window's program name is the desktop entry's name" app_id_is_the_entry_name

startup_wm_class_matches_the_window() {
  local wanted
  wanted=$(desktop_key "$desktop" StartupWMClass)
  [ "$instance" = "$wanted" ] || [ "$class" = "$wanted" ] || {
    echo "  StartupWMClass '$wanted' matches neither part of $wm_class" >&2
    return 1
  }
}
check "StartupWMClass matches the window's WM_CLASS" startup_wm_class_matches_the_window

# Without _NET_WM_ICON the window shows the toolkit's generic icon on X11.
# xprop draws each image of the property under an "Icon (W x H):" line.
window_has_its_icon() {
  local sizes
  sizes=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)')
  if [ -z "$sizes" ]; then
    echo "  the window has no icon" >&2
    return 1
  fi
}
check "the window carries an icon" window_has_its_icon

finish
