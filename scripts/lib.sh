#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the project's scripts and script tests share: a wait with a deadline,
# stopping a process they started by its PID, and starting Tesk on a display
# of its own inside a network namespace. Sourced, not run.

# tesk_wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, for at
# most SECONDS (whole seconds); returns 1 when the time ran out first.
tesk_wait_until() {
  local limit=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# tesk_file_has FILE PATTERN: FILE exists and holds a line matching PATTERN.
tesk_file_has() { [ -f "$1" ] && grep -q -- "$2" "$1"; }

# tesk_ended PID: the process is gone.
tesk_ended() { ! kill -0 "$1" 2>/dev/null; }

# tesk_stop_pid PID [SECONDS]: asks a process this script started to end
# (SIGTERM), gives it SECONDS (default 5) to do so, then kills it, and reaps
# it. Does nothing for an empty PID or one already gone. Never looks a
# process up by name: only what the caller started is ever ended.
tesk_stop_pid() {
  local pid=$1 grace=${2:-5}
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    tesk_wait_until "$grace" tesk_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# tesk_start_on_own_display TESK NAMESPACE WORKDIR SCREEN [TESK ARGS...]
# Starts an X server inside NAMESPACE (scripts/xvfb.sh), then TESK on it in
# the same namespace, with a runtime folder of its own under WORKDIR (so its
# single-instance lock neither meets nor leaves another copy's), its output
# in WORKDIR/tesk.log. Sets and exports DISPLAY, and sets TESK_XVFB_PID and
# TESK_APP_PID for the caller to stop. Returns 1 when no X server started;
# WORKDIR/xvfb.log then says why.
tesk_start_on_own_display() {
  local tesk=$1 namespace=$2 work=$3 screen=$4
  shift 4
  # shellcheck source=scripts/xvfb.sh
  source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
  tesk_xvfb_start "$work/xvfb.log" "$screen" ip netns exec "$namespace" || return 1
  export DISPLAY=$TESK_XVFB_DISPLAY
  mkdir -p -m 0700 "$work/runtime"
  ip netns exec "$namespace" env XDG_RUNTIME_DIR="$work/runtime" "$tesk" "$@" \
    >"$work/tesk.log" 2>&1 &
  TESK_APP_PID=$!
}

# tesk_copy_tree SOURCE DEST: copies the source tree as git sees it (tracked
# files and new ones not ignored) into DEST, so that no build folder or
# editor file rides along; without git, everything but build/.
tesk_copy_tree() {
  local src=$1 dest=$2
  mkdir -p "$dest"
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null --no-recursion -T - -cf -) | tar -xf - -C "$dest"
  else
    tar -C "$src" --exclude=./build -cf - . | tar -xf - -C "$dest"
  fi
}
