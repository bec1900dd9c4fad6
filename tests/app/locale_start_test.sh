#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts tesk in an operator's locale, lets a unit on loopback announce an
# 8-bit host name, and reads the name the detail pane shows, as a screen
# reader would: the start-up takes the character set from the environment.
#
#   utf8    LANG=C.UTF-8: the name 43 61 66 C3 A9 shows as "Café"
#   latin1  LANG=de_DE.ISO-8859-1, made by localedef for the run alone: the
#           name 5A FC 72 69 63 68 shows as "Zürich", nothing lost in the
#           locale's conversion, under its German caption (skipped, exit 77,
#           where localedef cannot make it)
#   c       LANG=C: the same UTF-8 name shows one character a byte, "CafÃ©"
#
# and, in the language the locale names, the menus and the detail pane's
# captions, each pane's values standing in one column:
#
#   english   LANG=C.UTF-8: the English menus and captions
#   german    LANG=de_DE.UTF-8 (made by localedef for the run where it is not
#             installed): the German menus and captions
#   messages  LANG=C.UTF-8 with LC_MESSAGES=de_DE.UTF-8: the messages alone
#             name the language, so the German ones too
#   box       LANG=de_DE.UTF-8 with the unit port held by another program:
#             the error box, its title and its text, in German
#
# The German cases are skipped (exit 77) where localedef cannot make the
# locale. The program finds its catalogues in the build tree by LC_PATH.
#
# usage: locale_start_test.sh TESK ANNOUNCE_ON_LOOPBACK CASE [LOCALE_DIR]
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

# The language cases: the menus as "Menu: item | item", and the captions of
# the detail pane, the host name's caption first (the line that shows the
# pane is filled). The captions carry their own spaces; each pane's section
# of captioned lines must have its values in one column.
english_menus=(
  "Scan: Scan Network | Exit"
  "Tools: Update Network | Update NTP Servers | Update Time Zones | Reboot"
  "Update: Fw Update"
  "Help: About..."
)
english_captions=("Host Name:     " "Device Info" "Model Type: " "Software Ver:   "
  "Time Zone Ver:   " "Bootloader Ver:  " "Network Info" "Network Mode:" "MAC Address:     "
  "IP Address:      " "Subnet Address:  " "Gateway Address: ")
# The model's value has always stood one tab stop short of the others in
# English, above its device type word; the German lines it up with the rest.
english_unaligned="Model Type: "
german_menus=(
  "Suchen: Netzwerk durchsuchen | Beenden"
  "Werkzeuge: Netzwerkeinstellungen ändern | NTP-Server ändern | Zeitzonen ändern | Neustart"
  "Aktualisierung: Firmware-Update"
  "Hilfe: Über..."
)
german_captions=("Hostname:        " "Gerät" "Modell:             " "Softwareversion: "
  "Zeitzonenversion:" "Bootloader:       " "Netzwerk" "Netzwerkmodus: " "MAC-Adresse:    "
  "IP-Adresse:       " "Subnetzmaske: " "Gateway:           ")
german_unaligned=""

messages=""
case "$case_name" in
  utf8) locale=C.UTF-8 name=436166c3a9 shown="Café" caption="Host Name:     " ;;
  latin1) locale=de_DE.ISO-8859-1 name=5afc72696368 shown="Zürich" caption="Hostname:        " ;;
  c) locale=C name=436166c3a9 shown="CafÃ©" caption="Host Name:     " ;;
  english) locale=C.UTF-8 name=436166c3a9 language=english ;;
  german) locale=de_DE.UTF-8 name=436166c3a9 language=german ;;
  messages) locale=C.UTF-8 messages=de_DE.UTF-8 name=436166c3a9 language=german ;;
  box) locale=de_DE.UTF-8 ;;
  *) fail "unknown case" ;;
esac

# make_locale NAME CHARMAP: makes NAME for this run alone where it is not
# installed (LOCPATH points the C library at it); skips the case where
# localedef cannot.
make_locale() {
  local made=$1 charmap=$2
  LANG="$made" locale charmap 2>/dev/null | grep -qx "$charmap" && return 0
  mkdir -p "$work/locales"
  localedef -i "${made%%.*}" -f "$charmap" "$work/locales/$made" >/dev/null 2>&1 || true
  if ! LOCPATH="$work/locales" LANG="$made" locale charmap 2>/dev/null | grep -qx "$charmap"; then
    echo "SKIPPED [$case_name]: localedef could not make $made" \
      "(it needs the locales package's ${made%%.*} source and $charmap charmap)"
    exit 77
  fi
  export LOCPATH="$work/locales"
}
case "$case_name" in
  latin1) make_locale "$locale" ISO-8859-1 ;;
  german | box) make_locale "$locale" UTF-8 ;;
  messages) make_locale "$messages" UTF-8 ;;
esac

start_env=(env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE LANG="$locale")
[ -z "$messages" ] || start_env+=(LC_MESSAGES="$messages")
[ -z "${4:-}" ] || start_env+=(LC_PATH="$(realpath "$4")")
if [ "$case_name" = box ]; then
  # Another program's socket on the unit port of this namespace.
  /usr/bin/python3 -u -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 11110))
print("bound", flush=True)
time.sleep(3600)' >"$work/holder" 2>&1 &
  holder=$!
  wait_for 10 grep -qs '^bound$' "$work/holder" || fail "the other program could not bind the unit port"
fi

runtime="$work/runtime"
mkdir -m 700 "$runtime"
(cd "$work" && exec "${start_env[@]}" HOME="$work/home" \
   XDG_RUNTIME_DIR="$runtime" "$tesk" >"$work/tesk.log" 2>&1) &
tool=$!
trap 'tesk_stop_pid "$tool"; [ -z "${holder:-}" ] || tesk_stop_pid "$holder"' EXIT

wait_for "$deadline" has_window "$tool" Tesk || fail "no main window \"Tesk\""
if [ "$case_name" = box ]; then
  wait_for "$deadline" has_window "$tool" Tesk-Fehler || fail "no error box \"Tesk-Fehler\""
  text=$(timeout $((deadline + 10)) /usr/bin/python3 "$here/read_alert.py" "$tool" "$deadline") ||
    fail "could not read the error box"
  expected="UDP-Port 11110 wird von einem anderen Programm belegt, daher kann Tesk keine Uhr hören."
  grep -qxF -- "$expected" <<<"$text" || fail "the box lacks the line [$expected]: [$text]"
  echo "PASS [$case_name]"
  exit 0
fi
# The unit speaks once the tool's listener holds the unit port.
wait_for "$deadline" bash -c "ss -Hlun 'sport = :11110' | grep -q ." ||
  fail "the listener never bound the unit port"
"$announce" "$name" || fail "the unit could not announce itself"

if [ -z "${language:-}" ]; then
  line=$(PYTHONIOENCODING=utf-8 timeout $((deadline + 10)) /usr/bin/python3 \
    "$here/read_texts.py" "$tool" "$deadline" "$caption") ||
    fail "the detail pane never showed a host name: [$line]"
  expected=$(printf '%s\t%s' "$caption" "$shown")
  [ "$line" = "$expected" ] || fail "the pane shows [$line], not [$expected]"
  echo "PASS [$case_name]"
  exit 0
fi

declare -n menus_wanted="${language}_menus" captions="${language}_captions" \
  unaligned="${language}_unaligned"
window=$(PYTHONIOENCODING=utf-8 timeout $((deadline + 10)) /usr/bin/python3 \
  "$here/read_window.py" "$tool" "$deadline" "${captions[0]}") ||
  fail "the detail pane never showed the caption [${captions[0]}]: [$window]"

menus=$(jq -r '.menus[] | .name + ": " + (.items | join(" | "))' <<<"$window")
expected=$(printf '%s\n' "${menus_wanted[@]}")
[ "$menus" = "$expected" ] || fail "the menus read"$'\n'"$menus"$'\n'"not"$'\n'"$expected"

# Each wanted caption, as the start of a line of its own: alone (a section's
# heading) or before the tab of its value.
for caption in "${captions[@]}"; do
  jq -e --arg c "$caption" 'any(.lines[].text; . == $c or startswith($c + "\t"))' \
    <<<"$window" >/dev/null || fail "no line of the pane is captioned [$caption]: $window"
done

# A section is a run of lines between empty ones; in each, every captioned
# line's value starts at the same x.
columns=$(jq -r --arg skip "$unaligned" '
  [foreach .lines[] as $l ({s: 0};
     if $l.text == "" then .s += 1 else . end;
     select($l.value_x != null and ($l.text | test("^[^\t]+\t"))
            and ($skip == "" or (($l.text | startswith($skip + "\t")) | not)))
     | {s, x: $l.value_x})]
  | group_by(.s) | map([.[].x] | unique | length) | max' <<<"$window")
[ "$columns" = 1 ] || fail "a section's values stand in $columns columns, not one: $window"
echo "PASS [$case_name]"
