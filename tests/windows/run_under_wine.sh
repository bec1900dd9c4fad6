#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build's proof under Wine, in network namespaces of its own:
#
#   run_under_wine.sh WINDOWS_BUILD LINUX_BUILD
#
#   suites     every window-free suite built for Windows (windows_tests.txt)
#   start-up   tesk.exe's window: title, place, size, icons from its icon
#              resources; a second copy refused with the window's message;
#              the simulated units listed
#   language   on a German desktop, tesk.exe's menus and status bar in
#              German, from the catalogues beside it
#   teskctl    teskctl.exe scan --format json finds every simulated unit; a
#              set-ntp and a zones set reach the simulator byte for byte as
#              the Linux teskctl's of the same command, sent in the same run
#
# WINDOWS_BUILD is the cross build's CMake folder (build/windows-cmake),
# LINUX_BUILD the normal build's (its teskctl and unit simulator). Every
# Wine program runs with a prefix of its own under the build tree, with
# WINEDEBUG=-all, on an X server of its own, inside a network namespace this
# script makes and removes; every wait has a deadline. Nothing is skipped:
# a piece that cannot run fails the whole.
set -euo pipefail
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/netns.sh
source "$root/scripts/netns.sh"
# shellcheck source=scripts/xvfb.sh
source "$root/scripts/xvfb.sh"
# shellcheck source=scripts/wine.sh
source "$root/scripts/wine.sh"

tesk_exe=$win/tesk.exe
ctl_exe=$win/ctl/teskctl.exe
probe_exe=$win/tests/windows/window_probe.exe
teskctl=$linux/ctl/teskctl
unitsim=$linux/tools/unitsim/unitsim
fleet=$root/tools/unitsim/fleets/demo.json
# A Wine program that has not ended in this long has hung.
limit=${TESK_WINE_TIMEOUT:-300}

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

tesk_netns_require_root "The tests under Wine"
for f in "$TESK_WINE" "$TESK_WINESERVER" "$tesk_exe" "$ctl_exe" "$probe_exe" "$teskctl" "$unitsim" \
  "$win/windows_tests.txt"; do
  [ -e "$f" ] || { echo "FAILED: $f is missing: build it first" >&2; exit 1; }
done

work=$(mktemp -d "$win/wine-run.XXXXXX")
xvfb_log=$work/xvfb.log
app_pids=()
finish() {
  local pid
  for pid in "${app_pids[@]}"; do tesk_stop_pid "$pid"; done
  tesk_wine_end
  tesk_xvfb_stop
  tesk_netns_down
  [ -n "${TESK_KEEP_TMP:-}" ] || rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

template=$(tesk_wine_template "$win" "$work/wineboot.log") ||
  { cat "$work/wineboot.log" >&2; echo "FAILED: no Wine prefix" >&2; exit 1; }
fresh_prefix() { tesk_wine_fresh_prefix "$template" "$work/prefix-$1"; }

# in_app PROGRAM ARGS...: a Wine program in the app namespace, bounded.
in_app() { tesk_wine_in "$TESK_NS_APP" "$limit" "$@"; }

# start_in_app LOG PROGRAM ARGS...: the same, in the background, its PID
# (that of the timeout around Wine, which passes a signal on) in
# TESK_STARTED_PID.
start_in_app() {
  local log=$1
  shift
  tesk_wine_in "$TESK_NS_APP" "$limit" "$@" >"$log" 2>&1 &
  TESK_STARTED_PID=$!
}

# ---------------------------------------------------------------------------
echo "== Window-free suites under Wine"
tesk_netns_up
tesk_xvfb_start "$xvfb_log" 1280x1024x24 ip netns exec "$TESK_NS_APP" ||
  { cat "$xvfb_log" >&2; echo "FAILED: no X server" >&2; exit 1; }
export DISPLAY=$TESK_XVFB_DISPLAY
fresh_prefix suites
mapfile -t suites < <(grep -v '^$' "$win/windows_tests.txt")
[ ${#suites[@]} -gt 0 ] || fail "no suite listed in windows_tests.txt"
# Cases whose expectation is the Linux build's by nature, each named with
# its reason when it is left out.
declare -A left_out=(
  # Byte 0x9B is the C1 control CSI where a byte has no character of its
  # own (the C locale of the Linux suite); in Windows's code page 1252 it is
  # the printable U+203A, which teskctl rightly shows as it is.
  [ctl_test]=Table.EscapesControlCharactersOfHostNamesAndKeepsTheColumns
  # Wine 8 sends a socket's datagrams from 127.0.0.1 even when the socket
  # is bound to 127.0.0.2 (getsockname says 127.0.0.2), so the two units'
  # addresses cannot be told apart here; Windows sends from the bound one.
  [listener_test]=ListenerTest.EachEventCarriesTheAddressItsDatagramCameFrom
)
declare -A left_out_why=(
  [ctl_test]="code page 1252"
  [listener_test]="Wine sends from 127.0.0.1 whatever loopback address a socket is bound to"
)
for suite in "${suites[@]}"; do
  exe=$win/tests/windows/$suite.exe
  filter=()
  if [ -n "${left_out[$suite]:-}" ]; then
    echo "   $suite: left out under Wine: ${left_out[$suite]} (${left_out_why[$suite]})"
    filter=("--gtest_filter=-${left_out[$suite]}")
  fi
  if in_app "$exe" --gtest_brief=1 "${filter[@]}" >"$work/$suite.log" 2>&1; then
    echo "ok $suite ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/$suite.log" | head -1))"
  else
    cat "$work/$suite.log" >&2
    fail "$suite under Wine"
  fi
done

# ---------------------------------------------------------------------------
echo "== tesk.exe under Wine, with the simulator"
export TESK_SIM_LIFETIME=600
tesk_netns_start_sim "$unitsim" --fleet "$fleet"
units=$(jq '.units | length' "$fleet")
fresh_prefix window
start_in_app "$work/tesk.log" "$tesk_exe"
app_pids+=("$TESK_STARTED_PID")
probe_window=$(tesk_wine_windows_path "$tesk_exe")
if in_app "$probe_exe" "$probe_window" window "$units" >"$work/probe.log" 2>&1; then
  grep -v '^unit ' "$work/probe.log" | sed 's/^/  /'
else
  cat "$work/probe.log" >&2
  fail "the window's start-up under Wine"
fi
# Every unit of the fleet, by host name (in the system's code page, read
# back as text) and MAC, and no other.
listed=$(sed -n 's/^unit //p' "$work/probe.log" | tr -d '\r' | sort)
fleet_rows=$(jq -r '.units[] | .hostName + " " + .mac' "$fleet" | sort)
if [ "$listed" != "$fleet_rows" ]; then
  diff <(echo "$fleet_rows") <(echo "$listed") >&2 || true
  fail "tesk.exe's list is not the simulated fleet"
else
  echo "  ok tesk.exe lists the $units simulated units by name and MAC"
fi
# The second copy shows the refusal and ends; the first runs on.
start_in_app "$work/second.log" "$tesk_exe"
second=$TESK_STARTED_PID
app_pids+=("$second")
if in_app "$probe_exe" "$probe_window" refusal >"$work/refusal.log" 2>&1; then
  sed 's/^/  /' "$work/refusal.log"
else
  cat "$work/refusal.log" >&2
  fail "the second copy's refusal under Wine"
fi
if ! tesk_wait_until 30 tesk_ended "$second"; then
  fail "the refused second copy did not end"
fi
if ! kill -0 "${app_pids[0]}" 2>/dev/null; then
  fail "the first copy ended when the second was refused"
fi

# The screenshot for docs/, when asked for: the window with the demo fleet.
if [ -n "${TESK_WINE_SCREENSHOT:-}" ]; then
  import -display "$DISPLAY" -window root -crop 820x640+40+40 "$TESK_WINE_SCREENSHOT"
fi
# Closed as its close box closes it, the window stops its listener (woken
# from its wait on the socket) and the program ends by itself.
first=${app_pids[0]}
if ! in_app "$probe_exe" "$probe_window" close >"$work/close.log" 2>&1; then
  cat "$work/close.log" >&2
  fail "closing the window"
elif ! tesk_wait_until 30 tesk_ended "$first"; then
  fail "tesk.exe did not end within 30 s of its window closing"
elif ! wait "$first"; then
  fail "tesk.exe ended with a failure after its window closed"
else
  echo "  ok tesk.exe ends when its window is closed"
fi
for pid in "${app_pids[@]}"; do tesk_stop_pid "$pid"; done
app_pids=()

# ---------------------------------------------------------------------------
echo "== tesk.exe under Wine on a German desktop"
# Wine takes the user's language from its process's C library locale
# (LC_ALL, LC_MESSAGES, LANG) and only when this system has that locale; a
# German one is made for this run alone, in a folder LOCPATH names.
locales=$work/locales
mkdir -p "$locales"
localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" >"$work/localedef.log" 2>&1 || true
german=(env LOCPATH="$locales" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8)
if ! "${german[@]}" perl -MPOSIX -e 'exit(POSIX::setlocale(POSIX::LC_ALL, "") ? 0 : 1)'; then
  cat "$work/localedef.log" >&2
  fail "no German locale could be made for Wine (localedef -i de_DE -f UTF-8)"
else
  fresh_prefix german
  # (bash itself cannot take the locale, not reading LOCPATH: its warning
  # goes to the log too.)
  {
    LOCPATH=$locales LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
      tesk_wine_in "$TESK_NS_APP" "$limit" "$tesk_exe"
  } >"$work/german.log" 2>&1 &
  german_pid=$!
  app_pids+=("$german_pid")
  if in_app "$probe_exe" "$probe_window" labels "$units" >"$work/labels.log" 2>&1; then
    # The status bar's count and the About box's title, as po/de.po
    # translates them. The menus' labels cannot be read here: under Wine a
    # menu's handle means nothing outside the process that made it
    # (GetMenuItemCount gives -1), where Windows shares it.
    shown=$(grep -E '^(status|box) ' "$work/labels.log" | tr -d '\r')
    wanted=$(printf '%s\n' "status $units Geräte" "box Über Tesk")
    if [ "$shown" != "$wanted" ]; then
      diff <(echo "$wanted") <(echo "$shown") >&2 || true
      fail "tesk.exe's texts on a German desktop are not German"
    else
      echo "  ok tesk.exe speaks German: \"$units Geräte\" in the status bar, the box \"Über Tesk\""
    fi
  else
    cat "$work/labels.log" >&2
    fail "the window's texts on a German desktop"
  fi
  for pid in "${app_pids[@]}"; do tesk_stop_pid "$pid"; done
  app_pids=()
fi

# ---------------------------------------------------------------------------
echo "== teskctl.exe under Wine, against the Linux teskctl"
fresh_prefix ctl
ip netns exec "$TESK_NS_APP" "$teskctl" scan --format json >"$work/scan-linux.json"
if ! in_app "$ctl_exe" scan --format json >"$work/scan-windows.json" 2>"$work/scan-windows.err"; then
  cat "$work/scan-windows.err" >&2
  fail "teskctl.exe scan"
fi
macs() { jq -r '.units[].mac' "$1" 2>/dev/null | sort; }
expected=$(jq -r '.units[].mac' "$fleet" | sort)
if [ "$(macs "$work/scan-windows.json")" != "$expected" ]; then
  echo "fleet:"; echo "$expected"; echo "teskctl.exe found:"; macs "$work/scan-windows.json"
  fail "teskctl.exe scan --format json did not find every unit"
else
  echo "ok teskctl.exe scan found all $units units"
fi
if [ "$(macs "$work/scan-linux.json")" != "$expected" ]; then
  fail "the Linux teskctl scan did not find every unit"
fi
# Windows refuses every socket call of a program that has not started
# Windows Sockets; Wine does not, so the start is read from Wine's own trace
# of the call: version 2.2 asked for, before the scan's socket.
TESK_WINE_DEBUG=trace+winsock in_app "$ctl_exe" scan --format json --wait 0.2 \
  >/dev/null 2>"$work/scan-trace.err" || true
if grep -q 'trace:winsock:WSAStartup version 0x202$' "$work/scan-trace.err"; then
  echo "ok teskctl.exe starts Windows Sockets 2.2"
else
  grep 'WSAStartup' "$work/scan-trace.err" >&2 || true
  fail "teskctl.exe did not start Windows Sockets 2.2"
fi

# What the simulator received of one command after log line FROM: each
# datagram's destination and bytes in hexadecimal, one a line, sorted (the
# units answer a scan in no fixed order, and a command goes to each in the
# order they answered); the discoveries (type 3) left out.
received_since() {
  tail -n "+$(($1 + 1))" "$TESK_SIM_LOG" |
    jq -r 'select(.event == "received" and .type != 3) | .to + " " + .hex' | sort
}
log_lines() { wc -l <"$TESK_SIM_LOG"; }

# compare NAME ARGS...: the same teskctl command from both builds.
compare() {
  local name=$1
  shift
  local mark
  mark=$(log_lines)
  ip netns exec "$TESK_NS_APP" "$teskctl" --quiet "$@" >"$work/$name-linux.out" 2>&1 ||
    { cat "$work/$name-linux.out" >&2; fail "$name: the Linux teskctl failed"; return; }
  received_since "$mark" >"$work/$name-linux.hex"
  mark=$(log_lines)
  in_app "$ctl_exe" --quiet "$@" >"$work/$name-windows.out" 2>&1 ||
    { cat "$work/$name-windows.out" >&2; fail "$name: teskctl.exe failed"; return; }
  received_since "$mark" >"$work/$name-windows.hex"
  same_bytes "$name"
}

# same_bytes NAME: what the simulator received of NAME from both builds.
same_bytes() {
  local name=$1
  if [ ! -s "$work/$name-linux.hex" ]; then
    fail "$name: the simulator received nothing from the Linux teskctl"
  elif ! cmp -s "$work/$name-linux.hex" "$work/$name-windows.hex"; then
    diff "$work/$name-linux.hex" "$work/$name-windows.hex" | head -20 >&2
    fail "$name: teskctl.exe sent other bytes than the Linux teskctl"
  else
    echo "ok $name: $(wc -l <"$work/$name-windows.hex") datagrams, byte for byte the same"
  fi
}

# Every unit that takes its servers from the tool (one in full DHCP mode
# refuses, in both builds alike).
# --verify: each unit is read back after its set, so a command has ended
# only once the simulator has taken and logged everything it sent.
compare set-ntp set-ntp --all --exclude 'birch-*' --server 1=10.77.0.1 --server 2=192.0.2.123 \
  --server 3=off --verify
# A zone table as the unit holds it, sent back: the document goes through
# teskctl.exe's reading of a file as the Linux one's.
zones_unit=World-Wall
ip netns exec "$TESK_NS_APP" "$teskctl" zones get "$zones_unit" --format json \
  >"$work/zones.json" 2>"$work/zones.err" ||
  { cat "$work/zones.err" >&2; fail "zones get"; }
# The document by its Windows name: a Windows command line takes "/..." for
# an option.
compare_zones() {
  local mark
  mark=$(log_lines)
  ip netns exec "$TESK_NS_APP" "$teskctl" --quiet zones set "$zones_unit" "$work/zones.json" --verify \
    >"$work/zones-set-linux.out" 2>&1 || { cat "$work/zones-set-linux.out" >&2; fail "zones set: Linux"; }
  received_since "$mark" >"$work/zones-set-linux.hex"
  mark=$(log_lines)
  in_app "$ctl_exe" --quiet zones set "$zones_unit" "$(tesk_wine_windows_path "$work/zones.json")" --verify \
    >"$work/zones-set-windows.out" 2>&1 || { cat "$work/zones-set-windows.out" >&2; fail "zones set: teskctl.exe"; }
  received_since "$mark" >"$work/zones-set-windows.hex"
  same_bytes zones-set
}
compare_zones

if [ "$failures" -gt 0 ]; then
  echo "$failures of the checks under Wine failed" >&2
  exit 1
fi
echo "All checks under Wine passed."
