#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long one scrape of teskctl exporter takes on a large fleet, and whether
# its memory stays put over many scrapes:
#
#   sudo bash scripts/bench-exporter.sh [UNITS] [SCRAPES] [WAIT]
#
# In the network namespaces of scripts/netns.sh, the simulator plays UNITS
# generated units (default 5000) and the exporter serves them on the app
# namespace's loopback with --min-interval 0, so that every scrape is a
# scan with status. The first scrape is timed and every unit must be in it,
# each having answered its status question; then SCRAPES scrapes (default
# 1000) follow, and the exporter's resident memory is read after the 10th
# and after the last. WAIT (default 2, teskctl's own) is the scan's --wait
# in seconds; a smaller one makes the long run shorter. Nothing reaches any
# other network, and everything goes when the script ends. A benchmark,
# not a test: it reports what it saw.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

units=${1:-5000} scrapes=${2:-1000} wait=${3:-2}
tesk_install_deps

tesk_bench_build teskctl unitsim
dir=$TESK_BENCH_DIR
teskctl="$dir/ctl/teskctl"
unitsim="$dir/tools/unitsim/unitsim"

source "$TESK_ROOT/scripts/netns.sh"
tesk_netns_require_root "scripts/bench-exporter.sh"
exporter_pid=""
finish() {
  tesk_stop_pid "$exporter_pid"
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM
tesk_netns_up
tesk_netns_start_sim "$unitsim" --count "$units"

port=19850
ip netns exec "$TESK_NS_APP" "$teskctl" --quiet exporter --listen "127.0.0.1:$port" \
  --min-interval 0 --wait "$wait" 2>"$TESK_NETNS_TMP/exporter.err" &
exporter_pid=$!
tesk_wait_for "$TESK_NETNS_TMP/exporter.err" "serving /metrics" 20

body=$TESK_NETNS_TMP/metrics
scrape() {
  ip netns exec "$TESK_NS_APP" curl -sf -o "$body" -w '%{time_total}' \
    "http://127.0.0.1:$port/metrics"
}
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$exporter_pid/status"; }

seconds=$(scrape)
found=$(awk '/^tesk_scan_units_found / { print $2 }' "$body")
answered=$(grep -c '^tesk_unit_status_answered{.*} 1$' "$body" || true)
echo "first scrape: ${seconds} s for $found units found, $answered answered (of $units)" \
  "with --wait $wait"
[ "$found" = "$units" ] && [ "$answered" = "$units" ] || echo "NOT every unit is in the scrape"

times=()
for ((n = 2; n <= scrapes; n++)); do
  times+=("$(scrape)")
  [ "$n" -eq 10 ] && rss10=$(rss_kib)
done
rss_last=$(rss_kib)
echo "resident memory: ${rss10:-?} KiB after 10 scrapes, $rss_last KiB after $scrapes"
printf '%s\n' "${times[@]}" | sort -n | awk '
  { t[NR] = $1 }
  END { if (NR) printf "scrapes 2 to %d: median %.3f s, fastest %.3f s, slowest %.3f s\n",
                       NR + 1, t[int((NR + 1) / 2)], t[1], t[NR] }'
