#!/usr/bin/env bash
# What the start-up tests share: bounded waits and the windows of a process.
# Sourced, not run.

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, at most
# SECONDS long.
wait_for() {
  local limit=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# The visible top-level windows of PID whose title is exactly TITLE.
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null || true; }
has_window() { [ -n "$(windows_of "$1" "$2")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
