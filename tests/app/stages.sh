#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The world a start-up test runs tesk in, made in three stages of the same
# script. Sourced at the test's top, and called before anything else:
#
#   tesk_app_stages LABEL "$@"
#
#  1. The script runs again in a network namespace with only loopback up,
#     so that no discovery tesk broadcasts leaves the machine, and in a PID
#     namespace whose end takes every process the test started with it (the
#     X server, the buses and their daemons, any copy of tesk), however the
#     test ends.
#  2. There every file of the run lives in a folder of its own,
#     TESK_TEST_WORK (HOME, XDG_RUNTIME_DIR and the buses' sockets), and an
#     X server of its own gives DISPLAY, so that no window of another test
#     can take the focus; the server does not reset when its last client
#     leaves (a client connecting during a reset can fail or hang), and its
#     PID is TESK_TEST_XVFB.
#  3. The script runs once more in a session bus of its own, which the
#     accessibility bus that the tests read windows through needs; this time
#     the function returns, and the test goes on.
#
# LABEL names the case in a failure to set this up. Sourced, not run.

tesk_app_stages() {
  local label=$1
  shift
  local script=${BASH_SOURCE[1]}
  case "${TESK_TEST_STAGE:-}" in
    "")
      export TESK_TEST_STAGE=namespace
      local user=()
      [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
      exec unshare "${user[@]}" --net --pid --fork --kill-child --mount-proc -- \
        "$BASH" "$script" "$@"
      ;;
    namespace)
      ip link set lo up
      local work rc=0
      work=$(mktemp -d)
      export TESK_TEST_WORK=$work
      mkdir -m 700 "$work/session"
      mkdir "$work/home"
      export HOME="$work/home" XDG_RUNTIME_DIR="$work/session"
      # shellcheck source=scripts/xvfb.sh
      source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
      # shellcheck disable=SC2064 # the folder is this run's, fixed now
      trap "tesk_xvfb_stop; rm -rf $(printf '%q' "$work")" EXIT
      tesk_xvfb_start "$work/xvfb.log" 1280x1024x24 || {
        echo "FAIL [$label]: the X server did not start"
        cat "$work/xvfb.log"
        exit 1
      }
      export DISPLAY=$TESK_XVFB_DISPLAY TESK_TEST_XVFB=$TESK_XVFB_PID
      # The toolkit links the accessibility bridge itself; these would keep
      # it out.
      unset NO_AT_BRIDGE GTK_MODULES
      # The buses' daemons may outlive the session for a moment: they write
      # to a file, never to a pipe whose reader would wait for them.
      TESK_TEST_STAGE=session dbus-run-session -- "$BASH" "$script" "$@" \
        >"$work/session.out" 2>&1 || rc=$?
      grep -v -e '^dbus-daemon' -e '^SpiRegistry daemon is running' "$work/session.out" || true
      exit "$rc"
      ;;
    session) ;;
    *)
      echo "FAIL: unknown stage $TESK_TEST_STAGE"
      exit 1
      ;;
  esac
}
