#!/usr/bin/env bash
# Runs end-to-end tests in a network of their own: makes the two namespaces,
# starts the unit simulator on a fleet in the units' one and a display and
# the test program in Tesk's, and removes everything again.
#
#   run_e2e.sh TEST_PROGRAM UNITSIM FLEET [GTEST_FILTER]
#
# Exit code 77 (CTest's skip) when not root, with a line saying why.
set -euo pipefail
program=$1 unitsim=$2 fleet=$3 filter=${4:-*}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the end-to-end tests need root to create network namespaces;" \
    "run the test command as root to run them."
  exit 77
fi

source "$here/../../scripts/netns.sh"
xvfb_pid=""
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

tesk_netns_require_root "The end-to-end tests"
TESK_SIM_LIFETIME=600
tesk_netns_up
tesk_netns_start_sim "$unitsim" --fleet "$fleet"

# A display of the test's own, inside Tesk's namespace, with a number of its
# own: in a network namespace of its own every number looks free to
# -displayfd, and two servers of one number share the keymap file they
# compile (parallel runs failed with "XKB: Failed to compile keymap").
display_file="$TESK_NETNS_TMP/display"
ip netns exec "$TESK_NS_APP" Xvfb ":$((1000 + $$ % 50000))" -displayfd 3 -nolisten tcp \
  -screen 0 1280x1024x24 \
  3>"$display_file" </dev/null >"$TESK_NETNS_TMP/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! tesk_wait_for "$display_file" '[0-9]' 20; then
  echo "Xvfb did not start:" >&2
  cat "$TESK_NETNS_TMP/xvfb.log" >&2
  exit 1
fi

status=0
output="$TESK_NETNS_TMP/test.out"
ip netns exec "$TESK_NS_APP" env DISPLAY=":$(head -n1 "$display_file")" \
  TESK_E2E_FLEET="$fleet" TESK_E2E_SIM_LOG="$TESK_SIM_LOG" \
  TESK_E2E_UNITS_NS="$TESK_NS_UNITS" TESK_E2E_UNITSIM="$unitsim" HOME="$TESK_NETNS_TMP" \
  timeout --kill-after=10 240 "$program" --gtest_filter="$filter" 2>&1 | tee "$output" ||
  status=$?
# A filter that matches no case runs nothing and passes: that is a failure.
if [ "$status" -eq 0 ] && ! grep -q '^\[       OK \]' "$output"; then
  echo "No test matched \"$filter\"."
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "--- simulator log (last 40 lines) ---"
  tail -n 40 "$TESK_SIM_LOG" | cut -c1-400
  echo "--- simulator's standard error ---"
  cat "$TESK_NETNS_TMP/unitsim.err"
fi
exit "$status"
