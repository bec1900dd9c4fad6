#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build's main window under Wine, beside the Linux one: tesk.exe
# in a network of its own with the demo fleet (scripts/netns.sh), on an X
# server of its own, the same unit selected as in docs/main-window.png.
#
#   sudo bash scripts/screenshot-windows.sh [OUTPUT_DIR]    (default: docs)
#
# Writes main-window-windows.png and windows-beside-linux.png (the Windows
# window left, docs/main-window.png right). Needs the Windows build
# (scripts/build-windows.sh --tests) and the Linux build's simulator in
# build/test. Nothing is sent to a unit but the discovery and the status
# request that selecting a unit makes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$TESK_ROOT/scripts/netns.sh"
source "$TESK_ROOT/scripts/wine.sh"
tesk_netns_require_root "The Windows screenshot script"
out=$(realpath -m "${1:-$TESK_ROOT/docs}")
win=$TESK_ROOT/build/windows-cmake
for f in "$win/tesk.exe" "$TESK_ROOT/build/test/tools/unitsim/unitsim"; do
  [ -e "$f" ] || { echo "$f is missing: build first" >&2; exit 1; }
done

source "$TESK_ROOT/scripts/demo_fleet.sh"
work=$(mktemp -d "$win/wine-shot.XXXXXX")
finish() {
  tesk_wine_end
  tesk_demo_finish
  rm -rf "$work"
}
tesk_demo_up "$TESK_ROOT/build/test"
trap finish EXIT
tesk_xvfb_start "$work/xvfb.log" 1280x1024x24 ip netns exec "$TESK_NS_APP" ||
  { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=$TESK_XVFB_DISPLAY
template=$(tesk_wine_template "$win" "$work/wineboot.log") ||
  { cat "$work/wineboot.log" >&2; exit 1; }
tesk_wine_fresh_prefix "$template" "$work/prefix"
tesk_wine_in "$TESK_NS_APP" 300 "$win/tesk.exe" >"$work/tesk.log" 2>&1 &
TESK_APP_PID=$!  # ended by tesk_demo_finish
export TESK_APP_PID

visible_window() { xdotool search --onlyvisible --name '^Tesk$' 2>/dev/null | head -n1 | grep .; }
tesk_wait_until 60 visible_window >/dev/null || { echo "No window appeared." >&2; exit 1; }
main=$(visible_window)

# Selecting a unit asks it for its status: the row of master-dhcp, the
# sixth of the sorted demo fleet, as in the Linux screenshot.
status_requests() { grep '"name":"MSG_GET_STATUS"' "$TESK_SIM_LOG" | grep -c '"to":"10.77.1.20"'; }
selected() { [ "$(status_requests)" -ge 1 ]; }
listed() { grep -q '"event":"received".*"type":3' "$TESK_SIM_LOG"; }
tesk_wait_until 30 listed || { echo "The window sent no discovery." >&2; exit 1; }
for _ in 1 2 3; do
  # The rows are 14 pixels apart under Wine, the first at 49.
  xdotool mousemove --window "$main" 100 120 click 1
  tesk_wait_until 5 selected && break
done
selected || { echo "Clicking the row of master-dhcp selected nothing." >&2; exit 1; }
# Lets the window paint what the unit answered.
sleep 1
import -window "$main" "$out/main-window-windows.png"
convert "$out/main-window-windows.png" "$out/main-window.png" -background white -gravity north \
  +append "$out/windows-beside-linux.png"
echo "$out/main-window-windows.png"
echo "$out/windows-beside-linux.png"
