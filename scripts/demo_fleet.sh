#!/usr/bin/env bash
# The demo fleet in a network of its own, for the demo and the screenshots:
# the two namespaces, the simulator playing the demo fleet, and, when the
# script ends, the end of Tesk, its X server and the namespaces.
# Sourced after scripts/netns.sh. Scripts put the PIDs of what they start
# in tesk_pid and xvfb_pid.

TESK_DEMO_FLEET="$TESK_ROOT/tools/unitsim/fleets/demo.json"
tesk_pid="" xvfb_pid=""

tesk_demo_finish() {
  local pid
  for pid in $tesk_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  tesk_netns_down
}

# tesk_demo_up BUILD_DIR: the namespaces and the simulator, built in BUILD_DIR.
tesk_demo_up() {
  trap tesk_demo_finish EXIT
  trap 'exit 130' INT TERM
  tesk_netns_up
  tesk_netns_start_sim "$1/tools/unitsim/unitsim" --fleet "$TESK_DEMO_FLEET"
}
