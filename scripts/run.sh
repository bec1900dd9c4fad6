#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demo: installs what is missing, builds Tesk and the unit simulator,
# makes a network of their own (scripts/netns.sh) with two segments, starts a
# simulator on each (the demo fleet on the first, the plant's units on the
# second) and Tesk beside them, so that the window lists the units of both.
#
#   sudo bash scripts/run.sh         the demo (needs root for the namespaces)
#   bash scripts/run.sh --lan [ARGS] Tesk alone, on the real LAN
#
# TESK_JOBS sets the build's parallel jobs (by default one a processor).
# With a display, Tesk opens on it; close the window (or press Ctrl-C) to
# end the demo. Without one, Tesk runs under Xvfb for a few seconds, a PNG
# screenshot of its window is written and its path printed, and the demo
# cleans up after itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

build="$TESK_ROOT/build/run"
lan=0
[ "${1:-}" = "--lan" ] && lan=1
if [ "$lan" -eq 0 ] && [ "$(id -u)" -ne 0 ]; then
  echo "The demo needs root to make a network of its own: sudo bash scripts/run.sh" >&2
  echo "To run Tesk on your real LAN instead: bash scripts/run.sh --lan" >&2
  exit 1
fi
# On the LAN only the build's packages are needed, so that a user without
# root runs Tesk once they are there.
if [ "$lan" -eq 1 ]; then
  tesk_install_deps "${TESK_BUILD_PACKAGES[@]}"
else
  tesk_install_deps
fi
# Every target of both install components is built, so that
# `cmake --install build/run` works for either of them afterwards.
cmake -S "$TESK_ROOT" -B "$build" -DTESK_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TESK_JOBS:-$(nproc)}" --target tesk teskctl unitsim

if [ "$lan" -eq 1 ]; then
  shift
  exec "$build/tesk" "$@"
fi

source "$TESK_ROOT/scripts/netns.sh"
tesk_netns_require_root "The demo"

source "$TESK_ROOT/scripts/demo_fleet.sh"
tesk_demo_up "$build" two-segments
units=$(grep -c '"mac"' "$TESK_DEMO_FLEET")
units2=$(grep -c '"mac"' "$TESK_DEMO_FLEET2")
echo "Simulating $units units in namespace $TESK_NS_UNITS and $units2 on a second segment in" \
  "$TESK_NS_UNITS2; Tesk runs in $TESK_NS_APP, with a port on each."

# The single-instance lock lives in the runtime directory: the demo's own,
# so that it neither meets nor leaves behind another Tesk's lock.
runtime="$TESK_NETNS_TMP/runtime"
mkdir -m 0700 "$runtime"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ip netns exec "$TESK_NS_APP" env XDG_RUNTIME_DIR="$runtime" "$build/tesk" &
  TESK_APP_PID=$!
  wait "$TESK_APP_PID" || true
  TESK_APP_PID=""
  exit 0
fi

tesk_demo_start_tesk "$build" 1024x768x24
echo "No display: Tesk runs under Xvfb ($DISPLAY) for a few seconds."

# The first unit listed is selected and asked for its status: once that
# request reaches a simulator the list is filling; the rest is a moment.
# Either segment's answer may come first, so either simulator may be asked.
asked_for_status() {
  tesk_file_has "$TESK_SIM_LOG" '"name":"MSG_GET_STATUS"' ||
    tesk_file_has "$TESK_SIM2_LOG" '"name":"MSG_GET_STATUS"'
}
tesk_wait_until 20 asked_for_status || {
  echo "Tesk listed no unit:" >&2
  cat "$TESK_NETNS_TMP/tesk.log" >&2
  exit 1
}
# The second segment's units answer the same discovery.
tesk_wait_for "$TESK_SIM2_LOG" '"name":"MSG_DISCOVER"' 20 || {
  echo "The discovery did not reach the second segment." >&2
  exit 1
}
sleep 2
shot="$build/demo.png"
window=$(xdotool search --onlyvisible --name '^Tesk$' | head -n1)
import -window "${window:-root}" "$shot"
echo "Tesk listed the demo fleet of both segments; screenshot: $shot"
