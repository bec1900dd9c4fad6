#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs end-to-end tests in a network of their own: makes the two namespaces,
# starts the unit simulator on a fleet in the units' one and a display and
# the test program in Tesk's, and removes everything again.
#
#   run_e2e.sh TEST_PROGRAM UNITSIM FLEET [GTEST_FILTER [SECOND_FLEET]]
#
# With SECOND_FLEET, Tesk's namespace has a second segment (scripts/netns.sh)
# with a simulator of its own playing that fleet.
#
# Exit code 77 (CTest's skip) when not root, with a line saying why.
set -euo pipefail
program=$1 unitsim=$2 fleet=$3 filter=${4:-*} second_fleet=${5:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root "the end-to-end tests need root to create network namespaces;" \
  "run the test command as root to run them."
# shellcheck source=tests/e2e/verdict.sh
source "$here/verdict.sh"
xvfb_pid=""
finish() {
  tesk_stop_pid "$xvfb_pid"
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

tesk_netns_require_root "The end-to-end tests"
export TESK_SIM_LIFETIME=600
tesk_netns_up
tesk_netns_start_sim "$unitsim" --fleet "$fleet"
second_env=()
if [ -n "$second_fleet" ]; then
  tesk_netns_add_segment
  tesk_netns_start_sim2 "$unitsim" --fleet "$second_fleet"
  second_env=(TESK_E2E_FLEET2="$second_fleet" TESK_E2E_SIM_LOG2="$TESK_SIM2_LOG")
fi

# A display of the test's own, inside Tesk's namespace, on a number that no
# parallel run holds.
source "$here/../../scripts/xvfb.sh"
if ! tesk_xvfb_start "$TESK_NETNS_TMP/xvfb.log" 1280x1024x24 ip netns exec "$TESK_NS_APP"; then
  echo "Xvfb did not start:" >&2
  cat "$TESK_NETNS_TMP/xvfb.log" >&2
  exit 1
fi
xvfb_pid=$TESK_XVFB_PID

status=0
output="$TESK_NETNS_TMP/test.out"
ip netns exec "$TESK_NS_APP" env DISPLAY="$TESK_XVFB_DISPLAY" \
  TESK_E2E_FLEET="$fleet" TESK_E2E_SIM_LOG="$TESK_SIM_LOG" \
  TESK_E2E_UNITS_NS="$TESK_NS_UNITS" TESK_E2E_UNITSIM="$unitsim" HOME="$TESK_NETNS_TMP" \
  "${second_env[@]}" \
  timeout --kill-after=10 240 "$program" --gtest_filter="$filter" 2>&1 | tee "$output" ||
  status=$?
second_log=""
[ -z "$second_fleet" ] || second_log=$TESK_SIM2_LOG
tesk_e2e_verdict "$status" "$output" "$filter" "$second_log"
