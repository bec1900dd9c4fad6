#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts tesk in an operator's locale, lets a unit on loopback announce an
# 8-bit host name, and reads the name the detail pane shows, as a screen
# reader would: the start-up takes the character set from the environment.
#
#   utf8    LANG=C.UTF-8: the name 43 61 66 C3 A9 shows as "Café"
#   latin1  LANG=de_DE.ISO-8859-1, made by localedef for the run alone: the
#           name 5A FC 72 69 63 68 shows as "Zürich", nothing lost in the
#           locale's conversion (skipped, exit 77, where localedef cannot
#           make it)
#   c       LANG=C: the same UTF-8 name shows one character a byte, "CafÃ©"
#
# usage: locale_start_test.sh TESK ANNOUNCE_ON_LOOPBACK CASE
#
# The run has a network namespace with only loopback up, a PID namespace
# whose end takes everything it started, and an X server and buses of its
# own.
set -euo pipefail

tesk=$(realpath "$1")
announce=$(realpath "$2")
case_name=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

case "${TESK_TEST_STAGE:-}" in
  "")
    export TESK_TEST_STAGE=namespace
    user=()
    [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
    exec unshare "${user[@]}" --net --pid --fork --kill-child --mount-proc -- \
      "$BASH" "${BASH_SOURCE[0]}" "$@"
    ;;
  namespace)
    ip link set lo up
    work=$(mktemp -d)
    export TESK_TEST_WORK=$work
    mkdir -m 700 "$work/session"
    mkdir "$work/home"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/session"
    source "$here/../../scripts/xvfb.sh"
    trap 'tesk_xvfb_stop; rm -rf "$work"' EXIT
    tesk_xvfb_start "$work/xvfb.log" 1280x1024x24 ||
      { echo "FAIL [$case_name]: the X server did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=$TESK_XVFB_DISPLAY
    rc=0
    TESK_TEST_STAGE=session dbus-run-session -- "$BASH" "${BASH_SOURCE[0]}" "$@" \
      2> >(grep -v -e '^dbus-daemon' >&2) | grep -v '^SpiRegistry daemon is running' || rc=$?
    exit "$rc"
    ;;
  session) ;;
  *) echo "FAIL: unknown stage $TESK_TEST_STAGE"; exit 1 ;;
esac

readonly deadline=30  # seconds for anything to appear; a sanitizer build starts slowly
work=$TESK_TEST_WORK
source "$here/lib.sh"

fail() {
  echo "FAIL [$case_name]: $*"
  [ -s "$work/tesk.log" ] && { echo "--- tesk output"; tail -n 40 "$work/tesk.log"; }
  exit 1
}

case "$case_name" in
  utf8) locale=C.UTF-8 name=436166c3a9 shown="Café" ;;
  latin1) locale=de_DE.ISO-8859-1 name=5afc72696368 shown="Zürich" ;;
  c) locale=C name=436166c3a9 shown="CafÃ©" ;;
  *) fail "unknown case" ;;
esac

if [ "$case_name" = latin1 ]; then
  # Made for this run alone: LOCPATH points the C library at it.
  mkdir "$work/locales"
  localedef -i de_DE -f ISO-8859-1 "$work/locales/$locale" >/dev/null 2>&1 || true
  if ! LOCPATH="$work/locales" LANG="$locale" locale charmap 2>/dev/null | grep -qx ISO-8859-1; then
    echo "SKIPPED [$case_name]: localedef could not make $locale" \
      "(it needs the locales package's de_DE source and ISO-8859-1 charmap)"
    exit 77
  fi
  export LOCPATH="$work/locales"
fi

runtime="$work/runtime"
mkdir -m 700 "$runtime"
(cd "$work" && exec env -u LC_ALL -u LC_CTYPE LANG="$locale" HOME="$work/home" \
   XDG_RUNTIME_DIR="$runtime" "$tesk" >"$work/tesk.log" 2>&1) &
tool=$!
trap 'tesk_stop_pid "$tool"' EXIT

wait_for "$deadline" has_window "$tool" Tesk || fail "no main window \"Tesk\""
# The unit speaks once the tool's listener holds the unit port.
wait_for "$deadline" bash -c "ss -Hlun 'sport = :11110' | grep -q ." ||
  fail "the listener never bound the unit port"
"$announce" "$name" || fail "the unit could not announce itself"

line=$(PYTHONIOENCODING=utf-8 timeout $((deadline + 10)) /usr/bin/python3 \
  "$here/read_texts.py" "$tool" "$deadline" "Host Name:") ||
  fail "the detail pane never showed a host name: [$line]"
expected=$(printf 'Host Name:     \t%s' "$shown")
[ "$line" = "$expected" ] || fail "the pane shows [$line], not [$expected]"
echo "PASS [$case_name]"
