#!/usr/bin/env bash
# Starts tesk when the system is against it, and checks that it copes:
#
#   no_display   DISPLAY unset: a clear error, a non-zero exit, no crash, and
#                no instance lock left behind.
#   port_taken   another program holds the unit port: the tool starts, its
#                Scan still sends a discovery request (the other program
#                hears it), and Scan > Exit ends it with 0.
#   no_route     only loopback, no route for the limited broadcast: the
#                discovery requests at start-up and on Scan fail in the
#                system, and the tool says nothing and runs on; Exit gives 0.
#   lock_dir     the instance lock's path is a directory; and
#   lock_unreadable  the lock file exists but cannot be read (the tool runs
#                as an unprivileged user): the tool starts, shows the
#                toolkit's message about the lock exactly once, leaves the
#                file as it was, and Exit gives 0.
#
# usage: fault_injection_test.sh TESK CASE
#
# Every run has a network namespace of its own with only loopback up, an X
# server and X socket directory of its own, and its own HOME and
# XDG_RUNTIME_DIR.
set -euo pipefail
# TESK_TEST_TRACE=FILE traces every stage into FILE (where the stage may write).
if [ -n "${TESK_TEST_TRACE:-}" ] && { exec 9>>"$TESK_TEST_TRACE"; } 2>/dev/null; then
  BASH_XTRACEFD=9
  set -x
fi

tesk=$(realpath "$1")
case_name=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The unprivileged user of the lock_unreadable case: a root process can read
# any file, so the lock can only be unreadable to someone else.
readonly nobody_user=nobody

case "${TESK_TEST_STAGE:-}" in
  "")
    export TESK_TEST_STAGE=namespace
    if [ "$(id -u)" -eq 0 ]; then
      exec unshare --net --mount --propagation private -- "$BASH" "${BASH_SOURCE[0]}" "$@"
    else
      exec unshare --map-root-user --net --mount --propagation private -- \
        "$BASH" "${BASH_SOURCE[0]}" "$@"
    fi
    ;;
  namespace)
    ip link set lo up
    work=$(mktemp -d)
    chmod 755 "$work"
    export TESK_TEST_WORK=$work
    trap 'rm -rf "$work"' EXIT
    if [ "$case_name" = no_display ]; then
      TESK_TEST_STAGE=session "$BASH" "${BASH_SOURCE[0]}" "$@"
      exit $?
    fi
    # A display of the run's own, on a number that no other server holds.
    source "$here/../../scripts/xvfb.sh"
    trap 'tesk_xvfb_stop; rm -rf "$work"' EXIT
    tesk_xvfb_start "$work/xvfb.log" 1280x1024x24 ||
      { echo "FAIL [$case_name]: the X server did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=$TESK_XVFB_DISPLAY
    # Boxes are read through the accessibility bus, on a session bus of the
    # user the tool runs as.
    run_as=()
    if [ "$case_name" = lock_unreadable ]; then
      if [ "$(id -u)" -ne 0 ] || ! id "$nobody_user" >/dev/null 2>&1; then
        echo "FAIL [$case_name]: needs root and the user $nobody_user"
        exit 1
      fi
      chown "$nobody_user" "$work"
      run_as=(setpriv --reuid="$nobody_user" --regid="$(id -g "$nobody_user")" --clear-groups
              env HOME="$work")
    fi
    rc=0
    TESK_TEST_STAGE=session "${run_as[@]}" dbus-run-session -- \
      "$BASH" "${BASH_SOURCE[0]}" "$@" 2> >(grep -v -e '^dbus-daemon' >&2) |
      grep -v '^SpiRegistry daemon is running' || rc=$?
    exit "$rc"
    ;;
  session) ;;
  *) echo "FAIL: unknown stage $TESK_TEST_STAGE"; exit 1 ;;
esac

readonly deadline=30  # seconds for anything to appear; a sanitizer build starts slowly

work=$(mktemp -d -p "$TESK_TEST_WORK")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do tesk_stop_pid "$pid"; done
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case_name]: $*"
  [ -s "$work/tesk.log" ] && { echo "--- tesk output"; tail -n 40 "$work/tesk.log"; }
  exit 1
}

source "$here/lib.sh"

# What the tool printed, less the accessibility layer's own complaints about
# the bus the boxes are read through.
tool_output() {
  grep -v -e '^$' -e 'Atk-CRITICAL' -e 'GLib-GObject-CRITICAL' "$work/tesk.log" || true
}

# No sanitizer report, no crash message, whatever the exit.
expect_no_crash() {
  if grep -q -E 'Sanitizer|runtime error|Segmentation|Aborted|terminate called' "$work/tesk.log"; then
    fail "the tool crashed or a sanitizer reported"
  fi
}

home="$work/home"
runtime="$work/runtime"
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$work/session"  # the buses' own, not the one under test
mkdir -m 700 "$XDG_RUNTIME_DIR"
tesk_env=(env HOME="$home" XDG_RUNTIME_DIR="$runtime")

start() {
  (cd "$work" && exec "${tesk_env[@]}" "$@" "$tesk" >"$work/tesk.log" 2>&1) &
  started=$!
  pids+=("$started")
}

# main_window PID: waits for the main window; its id in $main.
main_window() {
  wait_for "$deadline" has_window "$1" Tesk || fail "no main window \"Tesk\""
  main=$(windows_of "$1" Tesk | head -n 1)
}

# choose PID WINDOW KEY: Scan > KEY, as an operator picks it.
choose() {
  timeout 10 xdotool windowfocus --sync "$2" || fail "cannot focus the main window of $1"
  timeout 10 xdotool key alt+s
  sleep 0.2
  timeout 10 xdotool key "$3"
}

exit_by_menu() {
  choose "$1" "$2" x
  wait_for "$deadline" ended "$1" || fail "the tool did not exit through Scan > Exit"
  local rc=0
  wait "$1" || rc=$?
  [ "$rc" -eq 0 ] || fail "the tool exited with $rc after Scan > Exit"
}

# A socket on the unit port of this namespace, as another program holds it:
# prints the type and length of every datagram it hears, one line each.
start_port_holder() {
  /usr/bin/python3 -u - "$work/heard" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 11110))
with open(sys.argv[1], "w", buffering=1) as out:
    out.write("bound\n")
    while True:
        data, _ = s.recvfrom(2048)
        kind = data[0] | data[1] << 8 if len(data) >= 2 else -1
        out.write("type %d length %d\n" % (kind, len(data)))
PY
  holder=$!
  pids+=("$holder")
  wait_for 10 grep -qs '^bound$' "$work/heard" || fail "the other program could not bind the unit port"
}

case "$case_name" in
  no_display)
    rc=0
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "${tesk_env[@]}" \
       timeout "$deadline" "$tesk" >"$work/tesk.log" 2>&1) || rc=$?
    expect_no_crash
    [ "$rc" -ne 0 ] || fail "the tool exited with 0 without a display"
    [ "$rc" -ne 124 ] || fail "the tool hung without a display"
    [ "$rc" -lt 128 ] || [ "$rc" -eq 255 ] || fail "the tool died with $rc without a display"
    grep -q 'Unable to initialize GTK+, is DISPLAY set properly?' "$work/tesk.log" ||
      fail "no clear error without a display: $(tool_output)"
    left=$(find "$home" "$runtime" -mindepth 1)
    [ -z "$left" ] || fail "files left behind: $left"
    ;;

  port_taken)
    ip route add 255.255.255.255/32 dev lo  # so that the holder hears broadcasts
    start_port_holder
    start
    tool=$started
    main_window "$tool"
    ! grep -q 'type 3' "$work/heard" || fail "the listener sent a discovery without its port"
    choose "$tool" "$main" s
    wait_for "$deadline" grep -q '^type 3 length 76$' "$work/heard" ||
      fail "Scan sent no discovery request with the port taken"
    exit_by_menu "$tool" "$main"
    expect_no_crash
    [ -z "$(tool_output)" ] || fail "the tool printed: $(tool_output)"
    ;;

  no_route)
    ip route show table all | grep -q '255.255.255.255' && fail "the namespace routes broadcasts"
    start
    tool=$started
    main_window "$tool"
    choose "$tool" "$main" s
    choose "$tool" "$main" s
    has_window "$tool" "Tesk Error" && fail "a failed broadcast raised a box"
    exit_by_menu "$tool" "$main"
    expect_no_crash
    [ -z "$(tool_output)" ] || fail "the tool printed: $(tool_output)"
    ;;

  lock_dir | lock_unreadable)
    lock="$runtime/Tesk"
    if [ "$case_name" = lock_dir ]; then
      mkdir "$lock"
      touch "$lock/kept"
    else
      printf '%s\0' 999999 >"$lock"
      chmod 000 "$lock"
      ! cat "$lock" >/dev/null 2>&1 || fail "the lock file is readable to the tool's user"
    fi
    before=$(stat -c '%F %a %s' "$lock")
    start
    tool=$started
    main_window "$tool"
    wait_for "$deadline" has_window "$tool" "Tesk Error" || fail "no message about the lock"
    text=$(timeout $((deadline + 10)) /usr/bin/python3 "$here/read_alert.py" "$tool" "$deadline") ||
      fail "could not read the message box"
    grep -qF "$lock" <<<"$text" || fail "the message does not name the lock file: [$text]"
    box=$(windows_of "$tool" "Tesk Error")
    timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the box"
    timeout 10 xdotool key Return
    wait_for "$deadline" bash -c "! xdotool search --all --onlyvisible --pid $tool --name '^Tesk Error\$' >/dev/null 2>&1" ||
      fail "the box did not close"
    # Once: no second box follows, while the tool keeps running.
    for _ in $(seq 20); do
      sleep 0.1
      has_window "$tool" "Tesk Error" && fail "the message was shown a second time"
    done
    ended "$tool" && fail "the tool ended after the message"
    exit_by_menu "$tool" "$main"
    expect_no_crash
    [ "$(stat -c '%F %a %s' "$lock")" = "$before" ] || fail "the lock path was changed"
    [ "$case_name" = lock_unreadable ] || [ -e "$lock/kept" ] || fail "the directory was emptied"
    ;;

  *) fail "unknown case" ;;
esac
echo "PASS [$case_name]"
