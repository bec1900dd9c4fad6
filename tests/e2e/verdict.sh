#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sourced by the end-to-end runners, after the test program has run in the
# app namespace with its output kept.

# tesk_e2e_verdict STATUS OUTPUT FILTER [LOG ...]: the runner's exit status.
# A filter that matched no case ran nothing and passed: that is a failure.
# On a failure the simulator's log and standard error are shown, and the
# last lines of each further LOG with the .err file beside it, if any, so
# that what the units saw is in the test's own output.
tesk_e2e_verdict() {
  local status=$1 output=$2 filter=$3 log
  shift 3
  if [ "$status" -eq 0 ] && ! grep -q '^\[       OK \]' "$output"; then
    echo "No test matched \"$filter\"."
    status=1
  fi
  if [ "$status" -ne 0 ]; then
    echo "--- simulator log (last 40 lines) ---"
    tail -n 40 "$TESK_SIM_LOG" | cut -c1-400
    echo "--- simulator's standard error ---"
    cat "$TESK_NETNS_TMP/unitsim.err"
    for log in "$@"; do
      [ -n "$log" ] || continue
      echo "--- $(basename "$log") (last 40 lines) ---"
      tail -n 40 "$log" | cut -c1-400
      [ ! -s "${log%.log}.err" ] || cat "${log%.log}.err"
    done
  fi
  return "$status"
}
