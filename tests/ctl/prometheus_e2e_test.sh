#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The distribution's Prometheus server scrapes two teskctl exporters, each
# on a simulated segment of its own, all in namespaces this test makes and
# removes:
#
#   app      Prometheus on 127.0.0.1, exporter A on 127.0.0.1; segment 1
#            (scripts/netns.sh, 10.77.0.0/16) with simulator 1
#   exp2     exporter B on 10.80.0.2, reached from app over a veth pair
#            (10.80.0.0/24); segment 2 (10.78.0.0/16) with simulator 2
#
# (Each exporter holds the unit port, so each has a network stack of its
# own.) The test asks Prometheus's HTTP API for every simulated unit with
# its lock state, then has simulator 1 take one unit's lock away while it
# runs, and waits for Prometheus to show it unlocked. The shipped alerting
# rules are loaded and reported healthy.
#
#   prometheus_e2e_test.sh TESKCTL UNITSIM PROMETHEUS RULES
#
# Exit code 77 (CTest's skip) when not root or Prometheus is not installed.
set -uo pipefail
teskctl=$1 unitsim=$2 prometheus=$3 rules=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root
for tool in "$prometheus" curl jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (Debian packages prometheus, curl, jq)."
    exit 77
  fi
done

exp2_ns="tesk-${TESK_NET_ID}-exp2"
pids=()
finish() {
  local p
  for p in "${pids[@]}"; do tesk_stop_pid "$p" 10; done
  tesk_netns_down
  ip netns del "$exp2_ns" 2>/dev/null || true
}
trap finish EXIT
trap 'exit 130' INT TERM

failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: got [$2], want [$3]"
    failures=$((failures + 1))
  fi
}

tesk_netns_up
tmp=$TESK_NETNS_TMP
cat >"$tmp/fleet1.json" <<'FLEET'
{"units": [
  {"mac": "00:1A:2B:00:0C:01", "hostName": "seg1-master", "address": "10.77.12.1",
   "status": {"syncSource": 1, "locked": 1}},
  {"mac": "00:1A:2B:00:0C:02", "hostName": "seg1-hall", "address": "10.77.12.2",
   "status": {"syncSource": 2, "locked": 1}},
  {"mac": "00:1A:2B:00:0C:03", "hostName": "seg1-adrift", "address": "10.77.12.3",
   "status": {"syncSource": 1, "locked": 0}}
]}
FLEET
cat >"$tmp/fleet2.json" <<'FLEET'
{"units": [
  {"mac": "00:1A:2B:00:0D:01", "hostName": "seg2-master", "address": "10.78.13.1",
   "status": {"syncSource": 1, "locked": 1}},
  {"mac": "00:1A:2B:00:0D:02", "hostName": "seg2-yard", "address": "10.78.13.2",
   "status": {"syncSource": 1, "locked": 1}}
]}
FLEET
: >"$tmp/control"
tesk_netns_start_sim "$unitsim" --fleet "$tmp/fleet1.json" --control "$tmp/control" || exit 1

# The second exporter's namespace, with segment 2 joined to it as
# scripts/netns.sh joins a segment to the app.
ip netns add "$exp2_ns"
ip -n "$exp2_ns" link set lo up
app_ns=$TESK_NS_APP
TESK_NS_APP=$exp2_ns tesk_netns_join "$TESK_NS_UNITS2" "$TESK_VETH_APP2" "$TESK_VETH_UNITS2" \
  "$TESK_APP_ADDRESS2" "$TESK_UNITS2_SOURCE" "$TESK_UNITS2_NET"
ip -n "$exp2_ns" route add 255.255.255.255/32 dev "$TESK_VETH_APP2"
ip link add "tk${TESK_NET_ID}p" netns "$app_ns" type veth peer name "tk${TESK_NET_ID}q" \
  netns "$exp2_ns"
ip -n "$app_ns" addr add 10.80.0.1/24 dev "tk${TESK_NET_ID}p"
ip -n "$app_ns" link set "tk${TESK_NET_ID}p" up
ip -n "$exp2_ns" addr add 10.80.0.2/24 dev "tk${TESK_NET_ID}q"
ip -n "$exp2_ns" link set "tk${TESK_NET_ID}q" up
tesk_netns_start_sim2 "$unitsim" --fleet "$tmp/fleet2.json" || exit 1

scan=(--wait 0.4 --timeout 0.4 --min-interval 0)
ip netns exec "$app_ns" "$teskctl" exporter --listen 127.0.0.1:19801 "${scan[@]}" \
  2>"$tmp/exporter1.err" &
pids+=($!)
ip netns exec "$exp2_ns" "$teskctl" exporter --listen 10.80.0.2:19802 "${scan[@]}" \
  2>"$tmp/exporter2.err" &
pids+=($!)
for n in 1 2; do
  if ! tesk_wait_for "$tmp/exporter$n.err" "serving /metrics" 20; then
    echo "FAIL exporter $n did not start:"
    cat "$tmp/exporter$n.err"
    exit 1
  fi
done

cp "$rules" "$tmp/tesk-alerts.yml"
cat >"$tmp/prometheus.yml" <<'CONFIG'
global:
  scrape_interval: 2s
  scrape_timeout: 1500ms
  evaluation_interval: 2s
rule_files:
  - tesk-alerts.yml
scrape_configs:
  - job_name: tesk
    static_configs:
      - targets: ["127.0.0.1:19801"]
        labels: {segment: "1"}
      - targets: ["10.80.0.2:19802"]
        labels: {segment: "2"}
CONFIG
mkdir "$tmp/storage"
ip netns exec "$app_ns" "$prometheus" --config.file="$tmp/prometheus.yml" \
  --storage.tsdb.path="$tmp/storage" --web.listen-address=127.0.0.1:19090 \
  >"$tmp/prometheus.log" 2>&1 &
pids+=($!)

api() {
  ip netns exec "$app_ns" curl -sfG "http://127.0.0.1:19090/api/v1/$1" --data-urlencode "$2"
}
# query PROMQL: one line per series, "mac value", sorted.
query() {
  api query "query=$1" | jq -r '.data.result[] | "\(.metric.mac) \(.value[1])"' | LC_ALL=C sort
}
has_lines() { [ "$(query "$1" | wc -l)" -eq "$2" ]; }
equals_now() { [ "$(query "$1")" = "$2" ]; }

if ! tesk_wait_until 60 has_lines tesk_unit_locked 5; then
  echo "FAIL Prometheus did not get every unit's lock state within 60 s:"
  query tesk_unit_locked
  tail -20 "$tmp/prometheus.log"
  exit 1
fi
check "both exporters are up" "$(query 'up{job="tesk"}' | awk '{print $2}' | tr '\n' ' ')" "1 1 "
check "every simulated unit with its lock state" "$(query tesk_unit_locked)" \
  "00:1A:2B:00:0C:01 1
00:1A:2B:00:0C:02 1
00:1A:2B:00:0C:03 0
00:1A:2B:00:0D:01 1
00:1A:2B:00:0D:02 1"
check "each unit on its segment" \
  "$(api query 'query=tesk_unit_info' | jq -r '.data.result[] | "\(.metric.segment) \(.metric.host_name)"' | LC_ALL=C sort | tr '\n' ' ')" \
  "1 seg1-adrift 1 seg1-hall 1 seg1-master 2 seg2-master 2 seg2-yard "
check "units found, per exporter" \
  "$(api query 'query=tesk_scan_units_found' | jq -r '.data.result[] | "\(.metric.segment)=\(.value[1])"' | LC_ALL=C sort | tr '\n' ' ')" \
  "1=3 2=2 "
check "the shipped rules are loaded and healthy" \
  "$(api rules 'type=alert' | jq -r '[.data.groups[].rules[] | "\(.name):\(.health)"] | join(" ")')" \
  "TeskUnitNotLocked:ok TeskUnitMissing:ok TeskExporterDown:ok"

# The master of segment 1 loses its lock while everything runs.
echo "unlock 00:1A:2B:00:0C:01" >"$tmp/control"
kill -USR1 "$TESK_SIM_PID"
tesk_wait_for "$TESK_SIM_LOG" '"event":"control","applied":1' 10 ||
  check "the simulator took the control" "no" "yes"
if tesk_wait_until 30 equals_now 'tesk_unit_locked{mac="00:1A:2B:00:0C:01"}' "00:1A:2B:00:0C:01 0"; then
  check "the unit shows unlocked at a later scrape" yes yes
else
  check "the unit shows unlocked at a later scrape" "$(query 'tesk_unit_locked{mac="00:1A:2B:00:0C:01"}')" \
    "00:1A:2B:00:0C:01 0"
fi
check "the other segment is unchanged" "$(query 'tesk_unit_locked{segment="2"}' | awk '{print $2}' | tr '\n' ' ')" "1 1 "

# Every datagram either simulator heard was a question.
for log in "$TESK_SIM_LOG" "$TESK_SIM2_LOG"; do
  check "$(basename "$log"): the units were only asked" \
    "$(grep '"event":"received"' "$log" | grep -vc '"action":"\(announce\|status\|ignored\)"')" 0
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
