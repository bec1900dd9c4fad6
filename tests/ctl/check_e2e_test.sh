#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# teskctl check against simulated units, in a network of its own
# (scripts/netns.sh): each case's exit status (0 OK, 1 WARNING, 2 CRITICAL,
# 3 UNKNOWN), its status line and the line it gives an unwell unit. The
# fleet: two units well, one not locked, one whose enabled NTP server does
# not answer; a fleet document that expects a unit that is not there; no
# network; the unit port held by another teskctl.
#
#   check_e2e_test.sh TESKCTL UNITSIM
#
# Exit code 77 (CTest's skip) when not root.
set -uo pipefail
teskctl=$1 unitsim=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root
holder_pid=""
finish() {
  tesk_stop_pid "$holder_pid"
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

tesk_netns_up
tmp=$TESK_NETNS_TMP
cat >"$tmp/fleet.json" <<'FLEET'
{"units": [
  {"mac": "00:1A:2B:00:0E:01", "hostName": "well-1", "address": "10.77.14.1",
   "status": {"syncSource": 1, "locked": 1, "servers": [
     {"addressMode": 0, "enabled": 1, "status": 12, "lockState": 4, "address": "10.77.0.123"}]}},
  {"mac": "00:1A:2B:00:0E:02", "hostName": "well-2", "address": "10.77.14.2",
   "status": {"syncSource": 1, "locked": 1}},
  {"mac": "00:1A:2B:00:0E:03", "hostName": "adrift", "address": "10.77.14.3",
   "status": {"syncSource": 1, "locked": 0}},
  {"mac": "00:1A:2B:00:0E:04", "hostName": "deaf", "address": "10.77.14.4",
   "status": {"syncSource": 1, "locked": 1, "servers": [
     {"addressMode": 0, "enabled": 1, "status": 0, "lockState": 1, "address": "10.77.0.124"}]}}
]}
FLEET
tesk_netns_start_sim "$unitsim" --fleet "$tmp/fleet.json" || exit 1

cat >"$tmp/backup.json" <<'DOC'
{"schema": "tesk-fleet-backup", "version": 1, "units": [
  {"mac": "00:1A:2B:00:0E:01", "identity": {"hostName": "well-1"}},
  {"mac": "00:1a:2b:00:0e:02"},
  {"mac": "00:1A:2B:00:0E:09", "identity": {"hostName": "gone-away"}}
]}
DOC
cat >"$tmp/later.json" <<'DOC'
{"schema": "tesk-fleet-backup", "version": 7, "units": []}
DOC

failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: got [$2], want [$3]"
    failures=$((failures + 1))
  fi
}
contains() {
  if grep -qF -- "$3" <<<"$2"; then
    echo "ok   $1"
  else
    echo "FAIL $1: [$3] not in:"
    echo "$2" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

scan="--wait 0.5 --timeout 0.5"
# name|arguments|exit status|the status line begins|a line of the output
cases=(
  "all well|--match well-*|0|TESK OK - 2 units, 2 locked |units=2;;;0 locked=2;;;0;2"
  "one unlocked and one NTP server down warn by default||1|TESK WARNING - 4 units, 3 locked, 2 not well |adrift: not locked"
  "the server that does not answer is named||1|TESK WARNING|deaf: NTP server 1 (10.77.0.124) enabled and not answering (request)"
  "one unlocked is critical where the threshold says|--exclude deaf --critical 0|2|TESK CRITICAL - 3 units, 2 locked, 1 not well |unwell=1;0;0;0"
  "thresholds that allow two|--warning 2 --critical 3|0|TESK OK - 4 units, 3 locked, 2 not well |adrift: not locked"
  "one missing against the fleet document|--match well-* --expect-file $tmp/backup.json|1|TESK WARNING - 2 of 3 units, 2 locked, 1 not well |00:1A:2B:00:0E:09 gone-away: missing"
  "missing against a count|--match well-* --expect 3|1|TESK WARNING - 2 of 3 units|1 of 3 expected units missing"
  "a sync source not expected|--match well-* --sync-source gps|1|TESK WARNING|well-1: sync source NTP (1), not one expected"
  "a document of a later version|--expect-file $tmp/later.json|3|TESK UNKNOWN - $tmp/later.json: a fleet backup of version 7|"
  "a document that is not there|--expect-file $tmp/none.json|3|TESK UNKNOWN - $tmp/none.json|"
  "a usage error|--warning 3:1|3|TESK UNKNOWN - --warning|"
)
set -f # --match's pattern is teskctl's to expand
for entry in "${cases[@]}"; do
  IFS='|' read -r name args want head line <<<"$entry"
  # shellcheck disable=SC2086 # the arguments are words
  out=$(ip netns exec "$TESK_NS_APP" "$teskctl" check $scan $args 2>/dev/null)
  got=$?
  check "$name: exit $want" "$got" "$want"
  contains "$name: status line" "$(head -n1 <<<"$out")" "$head"
  [ -z "$line" ] || contains "$name: output" "$out" "$line"
done
set +f

# No network at all: a namespace with nothing in it, not even loopback up.
out=$(unshare -n "$teskctl" check $scan 2>/dev/null)
check "no network: exit 3" "$?" 3
contains "no network: status line" "$out" "TESK UNKNOWN - no network"

# The unit port held by another teskctl (an exporter).
ip netns exec "$TESK_NS_APP" "$teskctl" exporter --listen 127.0.0.1:19811 2>"$tmp/holder.err" &
holder_pid=$!
tesk_wait_for "$tmp/holder.err" "serving /metrics" 20 || check "the exporter started" no yes
out=$(ip netns exec "$TESK_NS_APP" "$teskctl" check $scan 2>/dev/null)
check "port held: exit 3" "$?" 3
contains "port held: status line" "$out" "TESK UNKNOWN - port 11110 is in use"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
