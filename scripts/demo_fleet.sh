#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demo fleet in a network of its own, for the demo and the screenshots:
# the two namespaces, the simulator playing the demo fleet, and, when the
# script ends, the end of Tesk, its X server and the namespaces.
# Sourced after scripts/netns.sh. Tesk is started by tesk_demo_start_tesk,
# or by the caller with its PID put in TESK_APP_PID.

# shellcheck source=scripts/xvfb.sh
source "$TESK_ROOT/scripts/xvfb.sh"

TESK_DEMO_FLEET="$TESK_ROOT/tools/unitsim/fleets/demo.json"
# The plant's units, on a second segment when the demo asks for one.
TESK_DEMO_FLEET2="$TESK_ROOT/tools/unitsim/fleets/plant-segment.json"
TESK_APP_PID=""

tesk_demo_finish() {
  tesk_stop_pid "$TESK_APP_PID"
  tesk_xvfb_stop
  tesk_netns_down
}

# tesk_demo_up BUILD_DIR [two-segments]: the namespaces and the simulator,
# built in BUILD_DIR; with two-segments, Tesk's namespace has a second
# segment too (the default route through the first), with the plant's units
# on a simulator of their own, as on a workstation with two ports.
tesk_demo_up() {
  trap tesk_demo_finish EXIT
  trap 'exit 130' INT TERM
  tesk_netns_up
  tesk_netns_start_sim "$1/tools/unitsim/unitsim" --fleet "$TESK_DEMO_FLEET"
  if [ "${2:-}" = two-segments ]; then
    tesk_netns_add_segment
    tesk_netns_start_sim2 "$1/tools/unitsim/unitsim" --fleet "$TESK_DEMO_FLEET2"
  fi
}

# tesk_demo_start_tesk BUILD_DIR SCREEN: Tesk from BUILD_DIR on an X server
# of its own in the app namespace, DISPLAY exported; exits on failure.
tesk_demo_start_tesk() {
  tesk_start_on_own_display "$1/tesk" "$TESK_NS_APP" "$TESK_NETNS_TMP" "$2" || {
    cat "$TESK_NETNS_TMP/xvfb.log" >&2
    exit 1
  }
}
