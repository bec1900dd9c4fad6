#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real teskctl's metrics, from simulated units in a network of its own
# (scripts/netns.sh), read by Prometheus's own checker: host names that
# carry quotes, backslashes, line breaks, terminal controls and non-ASCII
# text, a unit locked and one that is not, and a unit that does not answer
# its status question. promtool check metrics must report nothing, and the
# values must be those the units hold. The file written for the textfile
# collector is the same exposition.
#
#   metrics_promtool_test.sh TESKCTL UNITSIM PROMTOOL
#
# Exit code 77 (CTest's skip) when not root or promtool is not installed.
set -uo pipefail
teskctl=$1 unitsim=$2 promtool=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root
if ! command -v "$promtool" >/dev/null 2>&1; then
  echo "SKIPPED: promtool is not installed (Debian package prometheus)."
  exit 77
fi

trap tesk_netns_down EXIT
trap 'exit 130' INT TERM
export LC_ALL=C.UTF-8

tesk_netns_up
fleet=$TESK_NETNS_TMP/fleet.json
cat >"$fleet" <<'FLEET'
{"units": [
  {"mac": "00:1A:2B:00:0A:01", "hostName": "say \"hi\"\\back", "address": "10.77.10.1",
   "status": {"syncSource": 1, "locked": 1, "servers": [
     {"addressMode": 0, "enabled": 1, "status": 12, "lockState": 4, "address": "10.77.0.123"}]}},
  {"mac": "00:1A:2B:00:0A:02", "hostName": "two\nlines\u001b[2J", "address": "10.77.10.2",
   "status": {"syncSource": 2, "locked": 0}},
  {"mac": "00:1A:2B:00:0A:03", "hostName": "caf\u00e9 \u00ff", "address": "10.77.10.3",
   "ignores": ["status"]},
  {"mac": "00:1A:2B:00:0A:04", "hostName": "\\n\"", "address": "10.77.10.4"}
]}
FLEET
tesk_netns_start_sim "$unitsim" --fleet "$fleet" || exit 1

out=$TESK_NETNS_TMP/metrics.prom err=$TESK_NETNS_TMP/err
failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: got [$2], want [$3]"
    failures=$((failures + 1))
  fi
}
sample() { grep -F "$1{mac=\"$2\"" "$out" | sed 's/.* //'; }

# A service's locale may be C, where the names' upper bytes are read as
# the window reads them there; each must still be UTF-8 in a label.
for locale in C C.UTF-8; do
  LC_ALL=$locale ip netns exec "$TESK_NS_APP" "$teskctl" metrics --wait 1 --timeout 0.5 \
    >"$out" 2>"$err"
  check "metrics in $locale: exit status" "$?" 0
  check "metrics in $locale: nothing on standard error" "$(cat "$err")" ""
  lint=$("$promtool" check metrics <"$out" 2>&1)
  check "metrics in $locale: promtool check metrics reports nothing" "$lint" ""
  check "metrics in $locale: valid UTF-8" "$(iconv -f UTF-8 -t UTF-8 "$out" >/dev/null 2>&1 &&
    echo yes)" yes
done
check "an info line per unit" "$(grep -c '^tesk_unit_info{' "$out")" 4
check "units found" "$(grep '^tesk_scan_units_found ' "$out")" "tesk_scan_units_found 4"
check "the quoted name, escaped" \
  "$(grep -cF 'host_name="say \"hi\"\\back"' "$out")" 1
check "the name with a line break, escaped" \
  "$(grep -cF 'host_name="two\nlines' "$out")" 1
check "locked" "$(sample tesk_unit_locked 00:1A:2B:00:0A:01)" 1
check "not locked" "$(sample tesk_unit_locked 00:1A:2B:00:0A:02)" 0
check "a silent unit has no lock sample" "$(sample tesk_unit_locked 00:1A:2B:00:0A:03)" ""
check "a silent unit did not answer" "$(sample tesk_unit_status_answered 00:1A:2B:00:0A:03)" 0
check "the sync source" "$(sample tesk_unit_sync_source 00:1A:2B:00:0A:02)" 2

file=$TESK_NETNS_TMP/textfile/tesk.prom
mkdir -p "$(dirname "$file")"
ip netns exec "$TESK_NS_APP" "$teskctl" metrics --wait 1 --timeout 0.5 -o "$file" >"$err" 2>&1
check "metrics -o: exit status" "$?" 0
check "metrics -o: nothing on the terminal" "$(cat "$err")" ""
check "metrics -o: the file alone in its folder" "$(ls -A "$(dirname "$file")")" "tesk.prom"
check "metrics -o: promtool reports nothing" "$("$promtool" check metrics <"$file" 2>&1)" ""
check "metrics -o: the same units" "$(grep -c '^tesk_unit_info{' "$file")" 4

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
