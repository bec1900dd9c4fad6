#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real teskctl against simulated units whose host names carry terminal
# controls (a screen clear, a C1 CSI, a title change, a line break), in a
# network of its own (scripts/netns.sh): the table, the show view and the
# messages that list candidates reach the terminal with them escaped; JSON
# carries them exactly, as the unit sent them; and --quiet keeps the
# progress off a terminal.
#
#   hostile_names_test.sh TESKCTL UNITSIM
#
# Exit code 77 (CTest's skip) when not root, with a line saying why.
set -uo pipefail
teskctl=$1 unitsim=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root
trap tesk_netns_down EXIT
trap 'exit 130' INT TERM
export LC_ALL=C

tesk_netns_up
fleet=$TESK_NETNS_TMP/fleet.json
cat >"$fleet" <<'FLEET'
{"units": [
  {"mac": "00:1A:2B:00:09:01", "hostName": "wipe\u001b[2Jscreen", "address": "10.77.9.1"},
  {"mac": "00:1A:2B:00:09:02", "hostName": "csi\u009b31mred", "address": "10.77.9.2"},
  {"mac": "00:1A:2B:00:09:03", "hostName": "title\u001b]0;owned\u0007", "address": "10.77.9.3"},
  {"mac": "00:1A:2B:00:09:04", "hostName": "two\nlines", "address": "10.77.9.4"}
]}
FLEET
tesk_netns_start_sim "$unitsim" --fleet "$fleet" || exit 1

out=$TESK_NETNS_TMP/out err=$TESK_NETNS_TMP/err
failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: got [$2], want [$3]"
    failures=$((failures + 1))
  fi
}
ctl() { ip netns exec "$TESK_NS_APP" "$teskctl" "$@" >"$out" 2>"$err"; }

# Lines of FILE holding a byte a terminal acts on: C0 but the line end,
# DEL, or C1 in UTF-8 (C2 80 to C2 9F).
controls() {
  grep -c $'[\x01-\x09\x0b-\x1f\x7f]\|\xc2[\x80-\x9f]' "$1"
}

ctl scan --wait 1
check "scan: exit status" "$?" 0
check "scan: no control reaches the terminal" "$(controls "$out")" 0
check "scan: a row per unit and the header" "$(wc -l <"$out")" 5
for shown in 'wipe\x1b[2Jscreen' 'csi\u009b31mred' 'title\x1b]0;owned~' 'two\x0alines'; do
  check "scan shows $shown" "$(grep -cF "$shown" "$out")" 1
done

ctl show 00:1A:2B:00:09:03 --wait 1
check "show: no control reaches the terminal" "$(controls "$out")" 0
check "show: the whole name, escaped" "$(grep -cF 'title\x1b]0;owned\x07' "$out")" 1

# A selector no name matches: the message lists every unit as a candidate.
ctl show nobody --wait 1
check "a refusal: no control reaches the terminal" "$(controls "$err")" 0
check "a refusal names the candidates, escaped" "$(grep -cF 'wipe\x1b[2Jscreen' "$err")" 1

ctl scan --wait 1 --format json
check "JSON: exit status" "$?" 0
check "JSON: the names as the units sent them" \
  "$(jq -c '[.units[].hostName] | sort' "$out")" \
  "$(jq -c '[.units[].hostName] | sort' "$fleet")"

# A terminal of its own: progress shows there unless --quiet.
on_terminal() {
  ip netns exec "$TESK_NS_APP" script -qec "$teskctl $*" /dev/null >"$out" 2>&1
}
on_terminal scan --wait 1
check "a terminal shows the progress" "$(grep -c 'scanning: ' "$out")" 1
on_terminal scan --wait 1 --quiet
check "--quiet: no progress" "$(grep -c 'scanning: ' "$out")" 0
check "--quiet: the results still" "$(grep -c '00:1A:2B:00:09:0' "$out")" 4

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
