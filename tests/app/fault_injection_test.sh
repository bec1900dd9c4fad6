#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts tesk when the system is against it, and checks that it copes:
#
#   no_display   DISPLAY unset: a clear error, a non-zero exit, no crash, and
#                no instance lock left behind.
#   port_taken   another program holds the unit port: the tool starts, says
#                once in an error box that the port is in use and that it
#                cannot hear any unit, its Scan still sends a discovery
#                request (the other program hears it), and Scan > Exit ends
#                it with 0.
#   no_route     only loopback, no route for the limited broadcast: the
#                discovery requests at start-up and on Scan fail in the
#                system, and the tool says nothing and runs on; Exit gives 0.
#   lock_dir     the instance lock's path is a directory;
#   lock_unreadable  the lock file exists but cannot be read (the tool runs
#                as an unprivileged user); and
#   lock_readonly_home  no runtime directory, and a home that is read-only:
#                the tool starts, says exactly once that the check for a
#                second copy is off, naming the lock file and why, leaves
#                the lock's place as it was, and Exit gives 0.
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
    script=${BASH_SOURCE[0]}
    if [ ${#run_as[@]} -gt 0 ]; then
      # The checkout may lie in a folder that the unprivileged user cannot
      # enter (a clone in a private home folder): what that user runs is
      # copied into the run's own folder first.
      copy=$work/checkout
      mkdir -p "$copy/tests/app" "$copy/scripts"
      cp "$here/fault_injection_test.sh" "$here/lib.sh" "$here/read_alert.py" "$copy/tests/app/"
      cp "$here/../../scripts/lib.sh" "$copy/scripts/"
      cp "$tesk" "$copy/"
      # A sanitizer build reads its suppressions as the user it runs as, so
      # they come along too, and the options name the copy.
      for options in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        value=${!options:-}
        if [[ $value =~ (^|:)suppressions=([^:]+) ]]; then
          suppressions=${BASH_REMATCH[2]}
          cp "$suppressions" "$copy/$options.supp"
          export "$options=${value/suppressions=$suppressions/suppressions=$copy/$options.supp}"
        fi
      done
      chmod -R a+rX "$copy"
      tesk=$copy/$(basename "$tesk")
      script=$copy/tests/app/fault_injection_test.sh
    fi
    rc=0
    TESK_TEST_STAGE=session "${run_as[@]}" dbus-run-session -- \
      "$BASH" "$script" "$tesk" "$case_name" 2> >(grep -v -e '^dbus-daemon' >&2) |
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
  if [ -n "${home:-}" ] && mountpoint -q "$home"; then umount "$home"; fi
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

# expect_box_once PID TEXT...: the tool shows one "Tesk Error" box whose
# lines include every TEXT, closes it on Return, and shows no second one
# while it runs on.
expect_box_once() {
  local pid=$1 text box line
  shift
  wait_for "$deadline" has_window "$pid" "Tesk Error" || fail "no error box"
  text=$(timeout $((deadline + 10)) /usr/bin/python3 "$here/read_alert.py" "$pid" "$deadline") ||
    fail "could not read the message box"
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$text" || fail "the box lacks the line [$line]: [$text]"
  done
  box=$(windows_of "$pid" "Tesk Error")
  timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the box"
  timeout 10 xdotool key Return
  wait_for "$deadline" bash -c "! xdotool search --all --onlyvisible --pid $pid --name '^Tesk Error\$' >/dev/null 2>&1" ||
    fail "the box did not close"
  for _ in $(seq 20); do
    sleep 0.1
    has_window "$pid" "Tesk Error" && fail "the box was shown a second time"
  done
  ended "$pid" && fail "the tool ended after the box"
  return 0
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
    expect_box_once "$tool" "UDP port 11110 is in use by another program, so Tesk cannot hear any unit." \
      "Close the other program (it may be another copy of Tesk, started under another login) and start Tesk again."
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

  lock_dir | lock_unreadable | lock_readonly_home)
    lock="$runtime/Tesk"
    case "$case_name" in
      lock_dir)
        mkdir "$lock"
        touch "$lock/kept"
        reason="a folder of that name is in its place"
        ;;
      lock_unreadable)
        printf '%s\0' 999999 >"$lock"
        chmod 000 "$lock"
        ! cat "$lock" >/dev/null 2>&1 || fail "the lock file is readable to the tool's user"
        reason="Permission denied"
        ;;
      lock_readonly_home)
        # No runtime directory: the lock goes to the home folder, which
        # even root cannot write in here.
        tesk_env=(env -u XDG_RUNTIME_DIR HOME="$home")
        mount -t tmpfs -o ro,mode=755 tesk-readonly-home "$home" || fail "cannot mount a read-only home"
        lock="$home/Tesk"
        ! touch "$lock" 2>/dev/null || fail "the home folder is writable"
        reason="no file can be made in \"$home\": Read-only file system"
        ;;
    esac
    before=$(stat -c '%F %a %s' "$lock" 2>&1 || true)
    start
    tool=$started
    main_window "$tool"
    expect_box_once "$tool" \
      "The check that stops a second copy of Tesk is off: the lock file \"$lock\" cannot be used ($reason)." \
      "Tesk works as usual, but it cannot stop a second copy from being started in this logon."
    exit_by_menu "$tool" "$main"
    expect_no_crash
    [ "$(stat -c '%F %a %s' "$lock" 2>&1 || true)" = "$before" ] || fail "the lock path was changed"
    [ "$case_name" != lock_dir ] || [ -e "$lock/kept" ] || fail "the directory was emptied"
    ;;

  *) fail "unknown case" ;;
esac
echo "PASS [$case_name]"
