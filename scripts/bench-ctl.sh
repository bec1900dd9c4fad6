#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long teskctl takes to act on one unit of the demo fleet:
#
#   sudo bash scripts/bench-ctl.sh [RUNS]
#
# In the network namespaces of scripts/netns.sh (the tool at 10.77.0.1, the
# simulator playing tools/unitsim/fleets/demo.json), each command runs RUNS
# times (default 10) and the script prints the median, the fastest and the
# slowest wall-clock time. A unit named by MAC or address ends the scan once
# it has answered; the same unit named by host name keeps the scan window
# (--wait, 2 s by default), as every selection did before, and is the
# baseline. Nothing reaches any other network, and everything goes when the
# script ends. A benchmark, not a test: it reports what it saw.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

runs=${1:-10}
tesk_install_deps

tesk_bench_build teskctl unitsim
dir=$TESK_BENCH_DIR
teskctl="$dir/ctl/teskctl"
unitsim="$dir/tools/unitsim/unitsim"

source "$TESK_ROOT/scripts/netns.sh"
tesk_netns_require_root "scripts/bench-ctl.sh"
trap tesk_netns_down EXIT
trap 'exit 130' INT TERM
tesk_netns_up
tesk_netns_start_sim "$unitsim" --fleet "$TESK_ROOT/tools/unitsim/fleets/demo.json"

# master-dhcp of the demo fleet.
mac=00:1A:2B:00:00:03
address=10.77.1.20
name=master-dhcp

# Runs one command RUNS times; prints "median min max" in seconds.
measure() {
  local times=() start end i
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    ip netns exec "$TESK_NS_APP" "$teskctl" "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '
    { t[NR] = $1 }
    END {
      m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%.3f %.3f %.3f\n", m / 1000, t[1] / 1000, t[NR] / 1000
    }'
}

printf '%-66s %8s %8s %8s\n' "command ($runs runs)" median fastest slowest
for command in "show $mac" "show $address" "show $name" "reboot $mac" "reboot $address" \
  "reboot $name" "set-ntp $mac --server 4=10.77.0.9 --verify" \
  "set-ntp $name --server 4=10.77.0.9 --verify"; do
  # shellcheck disable=SC2086
  read -r median fastest slowest < <(measure $command)
  printf '%-66s %7ss %7ss %7ss\n' "teskctl $command" "$median" "$fastest" "$slowest"
done
