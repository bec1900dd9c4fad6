#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# X servers of the project's own, each on a display number that nobody else
# holds. Xvfb's -displayfd would pick a number by itself, but then it takes
# no lock file: servers started at once in different network namespaces all
# pick :0, and overwrite each other's socket and compiled keymap. A number
# given on the command line is locked in /tmp, which every namespace shares.
# Sourced, not run.

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# tesk_xvfb_start LOG SCREEN [PREFIX...]
# Starts Xvfb (under PREFIX, e.g. "ip netns exec NS") with one screen of
# SCREEN (e.g. 1280x1024x24) and returns once it accepts clients, with
# TESK_XVFB_DISPLAY (":N") and TESK_XVFB_PID set. Returns 1 when no server
# could be started; LOG then holds the last one's complaint.
tesk_xvfb_start() {
  local log=$1 screen=$2
  shift 2
  local n pid
  for _ in $(seq 1 30); do
    n=$((100 + RANDOM % 900))
    [ -e "/tmp/.X$n-lock" ] && continue
    "$@" Xvfb ":$n" -nolisten tcp -noreset -screen 0 "$screen" </dev/null >"$log" 2>&1 &
    pid=$!
    # Up to 20 s for the server to come up; one that ends at once lost the
    # number to another server, and the next attempt takes another.
    for _ in $(seq 1 400); do
      kill -0 "$pid" 2>/dev/null || break
      if "$@" xdpyinfo -display ":$n" >/dev/null 2>&1; then
        TESK_XVFB_DISPLAY=":$n"
        TESK_XVFB_PID=$pid
        return 0
      fi
      sleep 0.05
    done
    tesk_stop_pid "$pid"
  done
  return 1
}

# tesk_xvfb_stop: ends the server tesk_xvfb_start started, if any.
tesk_xvfb_stop() {
  tesk_stop_pid "${TESK_XVFB_PID:-}"
  TESK_XVFB_PID=""
}
