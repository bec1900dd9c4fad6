#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts tesk as an operator would:
#  - the first copy shows its main window "Tesk" at (50, 50), 800 x 600, with
#    its icon, and holds the instance lock;
#  - a second copy logs "Another program instance is already running,
#    aborting." (the toolkit shows it in a box of its own, which is read and
#    closed here) and ends without a main window, leaving the first alone;
#  - once the first has exited through its menu, a new copy starts.
#
# usage: single_instance_test.sh TESK LOCK_PLACE
#   LOCK_PLACE  runtime  XDG_RUNTIME_DIR names a usable directory: the lock is there
#               unset    no XDG_RUNTIME_DIR: the lock is in HOME
#               unusable XDG_RUNTIME_DIR names no directory: the lock is in HOME
#
# Every copy binds the unit port and broadcasts a discovery request, and the
# test types into the windows: it runs in the namespaces, the X server and
# the buses of its own that tests/app/stages.sh makes.
set -euo pipefail

tesk=$(realpath "$1")
place=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/app/stages.sh
source "$here/stages.sh"
tesk_app_stages "$place" "$@"

readonly refusal="Another program instance is already running, aborting."
readonly deadline=30  # seconds for anything to appear; a sanitizer build starts slowly

work=$TESK_TEST_WORK
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do tesk_stop_pid "$pid"; done
}
trap cleanup EXIT

fail() {
  echo "FAIL [$place]: $*"
  kill -0 "$TESK_TEST_XVFB" 2>/dev/null || echo "(the X server on $DISPLAY is gone)"
  local f
  for f in "$work"/*.log; do
    [ -s "$f" ] && { echo "--- $(basename "$f")"; tail -n 40 "$f"; }
  done
  exit 1
}

source "$here/lib.sh"

# The environment of every copy: a HOME of its own, and XDG_RUNTIME_DIR per
# LOCK_PLACE.
home="$work/tesk-home"
runtime="$work/runtime"
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
tesk_env=(env -u XDG_RUNTIME_DIR HOME="$home")
case "$place" in
  runtime) tesk_env+=(XDG_RUNTIME_DIR="$runtime"); lock="$runtime/Tesk"; other="$home/Tesk" ;;
  unset) lock="$home/Tesk"; other="$runtime/Tesk" ;;
  unusable)
    # Below a plain file: nothing, the toolkit included, can create it on the way.
    touch "$work/plain-file"
    tesk_env+=(XDG_RUNTIME_DIR="$work/plain-file/runtime"); lock="$home/Tesk"; other="$runtime/Tesk" ;;
  *) fail "unknown lock place" ;;
esac
# start NAME: starts a copy, its PID in $started.
start() {
  (cd "$work" && exec "${tesk_env[@]}" "$tesk" >"$work/$1.log" 2>&1) &
  started=$!
  pids+=("$started")
}

# exit_by_menu PID WINDOW: Scan > Exit, as an operator picks it.
exit_by_menu() {
  timeout 10 xdotool windowfocus --sync "$2" || fail "cannot focus the main window of $1"
  xdotool key alt+s
  sleep 0.2
  xdotool key x
  wait_for "$deadline" ended "$1" || fail "copy $1 did not exit through Scan > Exit"
  local rc=0
  wait "$1" || rc=$?
  [ "$rc" -eq 0 ] || fail "copy $1 exited with $rc after Scan > Exit"
}

# The lock file holds the PID as text, NUL-terminated.
lock_holder() { [ -f "$lock" ] && tr -d '\0' <"$lock"; }

# --- The first copy --------------------------------------------------------
start first
first=$started
wait_for "$deadline" has_window "$first" Tesk || fail "the first copy showed no window \"Tesk\""
main=$(windows_of "$first" Tesk)
[ "$(wc -w <<<"$main")" -eq 1 ] || fail "the first copy shows more than one window \"Tesk\": $main"

geometry=$(xwininfo -id "$main")
for want in "Absolute upper-left X:  50" "Absolute upper-left Y:  50" "Width: 800" "Height: 600"; do
  grep -qF "$want" <<<"$geometry" || fail "main window is not at $want:"$'\n'"$geometry"
done
icons=$(xprop -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) " ] || fail "window icons are [$icons]"

[ "$(lock_holder)" = "$first" ] || fail "no lock of the first copy at $lock"
[ ! -e "$other" ] || fail "a lock appeared at $other"

# --- A second copy while the first runs ------------------------------------
start second
second=$started
wait_for "$deadline" has_window "$second" "Tesk Error" ||
  fail "the second copy showed no box \"Tesk Error\""
box=$(windows_of "$second" "Tesk Error")
text=$(/usr/bin/python3 "$here/read_alert.py" "$second" "$deadline") ||
  fail "could not read the box of the second copy"
[ "$text" = "$refusal" ] || fail "the box says [$text], not [$refusal]"
! has_window "$second" Tesk || fail "the second copy opened a main window"

timeout 10 xdotool windowfocus --sync "$box" || fail "cannot focus the box $box"
xdotool key Return
wait_for "$deadline" ended "$second" || fail "the second copy did not end after its box was closed"
rc=0
wait "$second" || rc=$?
# The toolkit ends a program whose start-up was refused with -1.
[ "$rc" -eq 255 ] || fail "the second copy exited with $rc"

! ended "$first" || fail "the first copy ended with the second"
has_window "$first" Tesk || fail "the first copy lost its window"
[ "$(lock_holder)" = "$first" ] || fail "the lock no longer names the first copy"

# --- After the first has exited, a new copy starts --------------------------
exit_by_menu "$first" "$main"
[ ! -e "$lock" ] || fail "the lock outlived the first copy's exit"

start third
third=$started
wait_for "$deadline" has_window "$third" Tesk || fail "a new copy did not start after the first exited"
[ "$(lock_holder)" = "$third" ] || fail "no lock of the new copy at $lock"
exit_by_menu "$third" "$(windows_of "$third" Tesk)"

echo "PASS [$place]: main window, refusal of a second copy, restart after exit"
