#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long teskctl takes to keep a record of a large fleet:
#
#   sudo bash scripts/bench-record.sh [UNITS] [RUNS]
#
# In the network namespaces of scripts/netns.sh (the tool at 10.77.0.1, the
# simulator playing UNITS generated units, 1000 by default: masters,
# digital clocks and time zone displays of both forms, each with its status
# and the displays with their zone tables), each run times
#
#   backup    every unit's status and every display's zone table, to a file
#   diff      the fleet against that file (nothing differs)
#   restore   a copy of the file with NTP server 4 of every unit and zone 1's
#             legend of every display changed, --yes --verify: one set-ntp
#             per unit and one zone set per display, each read back
#   diff      the fleet against the changed copy (nothing differs once the
#             restore is done)
#
# and checks that every unit was complete in the backup and that each
# command ended as it should; a run that does not is reported and the script
# ends non-zero. Nothing reaches any other network, and everything goes when
# the script ends. A benchmark, not a test: it reports what it saw.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

units=${1:-1000}
runs=${2:-3}
tesk_install_deps

tesk_bench_build teskctl unitsim
dir=$TESK_BENCH_DIR
teskctl="$dir/ctl/teskctl"
unitsim="$dir/tools/unitsim/unitsim"

source "$TESK_ROOT/scripts/netns.sh"
tesk_netns_require_root "scripts/bench-record.sh"
trap tesk_netns_down EXIT
trap 'exit 130' INT TERM
tesk_netns_up
tesk_netns_start_sim "$unitsim" --count "$units"
work=$TESK_NETNS_TMP

ctl() { ip netns exec "$TESK_NS_APP" "$teskctl" --quiet "$@"; }

# Runs a command once; sets `seconds` and `rc`.
timed() {
  local start end
  start=$(date +%s%N)
  rc=0
  "$@" >"$work/out" 2>"$work/err" || rc=$?
  end=$(date +%s%N)
  seconds=$(awk -v n=$((end - start)) 'BEGIN { printf "%.2f", n / 1e9 }')
}

status=0
fail() {
  echo "run $run: $*" >&2
  sed -n 1,5p "$work/err" >&2
  status=1
}

printf '%-4s %10s %10s %10s %10s  %s\n' run backup diff restore diff "units complete"
for ((run = 1; run <= runs; run++)); do
  timed ctl backup -o "$work/fleet.json" --wait 3 --timeout 2
  backup=$seconds
  [ "$rc" -eq 0 ] || fail "backup ended $rc"
  complete=$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(sum(u["complete"] for u in d["units"]), "of", len(d["units"]))' "$work/fleet.json")
  [ "$complete" = "$units of $units" ] || fail "backup: $complete complete"

  timed ctl diff "$work/fleet.json" --wait 3 --timeout 2
  diff1=$seconds
  [ "$rc" -eq 0 ] || fail "diff ended $rc: $(head -c 300 "$work/out")"

  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
for n, u in enumerate(d["units"]):
    run = int(sys.argv[3])
    u["ntp"][3] = {"enabled": True, "addressMode": 0, "address": "10.77.%d.%d" % (run, 1 + n % 200)}
    if u["zones"]:
        u["zones"]["zones"][0]["legend"] = "RUN%d-%d" % (run, n % 1000)
json.dump(d, open(sys.argv[2], "w"), indent=2)' "$work/fleet.json" "$work/changed.json" "$run"
  timed ctl restore "$work/changed.json" --yes --verify --wait 3 --timeout 5
  restore=$seconds
  [ "$rc" -eq 0 ] || fail "restore ended $rc: $(grep -v ': applied$' "$work/out" | head -3)"
  applied=$(grep -c ': applied$' "$work/out" || true)
  [ "$applied" -eq "$units" ] || fail "restore: $applied of $units applied"

  timed ctl diff "$work/changed.json" --wait 3 --timeout 2
  diff2=$seconds
  [ "$rc" -eq 0 ] || fail "diff after the restore ended $rc: $(head -c 300 "$work/out")"
  printf '%-4s %9ss %9ss %9ss %9ss  %s\n' "$run" "$backup" "$diff1" "$restore" "$diff2" \
    "$complete"
done
exit $status
