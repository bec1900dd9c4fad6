#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts tesk, lets three units on loopback announce themselves (beta,
# alpha, gamma), and reads the window through the accessibility bus as a
# screen reader does (read_accessible.py names the cases: rows, select,
# activate, status).
#
# usage: screen_reader_test.sh TESK ANNOUNCE_ON_LOOPBACK CASE
#
# The run has a network namespace with only loopback up, a PID namespace
# whose end takes everything it started, and an X server and buses of its
# own.
set -euo pipefail

tesk=$(realpath "$1")
announce=$(realpath "$2")
case_name=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=tests/app/stages.sh
source "$here/stages.sh"
tesk_app_stages "$case_name" "$@"

readonly deadline=30  # seconds for anything to appear; a sanitizer build starts slowly
work=$TESK_TEST_WORK
source "$here/lib.sh"

fail() {
  echo "FAIL [$case_name]: $*"
  [ -s "$work/tesk.log" ] && { echo "--- tesk output"; tail -n 40 "$work/tesk.log"; }
  exit 1
}

(cd "$work" && exec "$tesk" >"$work/tesk.log" 2>&1) &
tool=$!
trap 'tesk_stop_pid "$tool"' EXIT

wait_for "$deadline" has_window "$tool" Tesk || fail "no main window \"Tesk\""
# Without a window manager nothing gives the window the input focus, as a
# desktop would when it opens.
xdotool windowfocus --sync "$(windows_of "$tool" Tesk | head -n1)" ||
  fail "the window could not be given the focus"
wait_for "$deadline" bash -c "ss -Hlun 'sport = :11110' | grep -q ." ||
  fail "the listener never bound the unit port"
case "$case_name" in
  dialogs) units=(616c706861:01) ;;
  zone_focus) units=(--short-form 616c706861:01) ;;
  *) units=(62657461:02 616c706861:01 67616d6d61:03) ;;
esac
form=()
for unit in "${units[@]}"; do
  [ "$unit" = --short-form ] && { form=(--short-form); continue; }
  "$announce" "${form[@]}" "${unit%:*}" "${unit#*:}" || fail "unit ${unit%:*} could not announce itself"
done
export TESK_TEST_ANNOUNCE=$announce

timeout $((deadline * 4)) /usr/bin/python3 "$here/read_accessible.py" "$tool" "$deadline" \
  "$case_name" || fail "the reader did not hear what it should"
echo "PASS [$case_name]"
