#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one teskctl end-to-end case in a network of its own: the two
# namespaces of scripts/netns.sh with the simulator on FLEET in the units'
# one, and, when FAR_FLEET is given, a routed subnet behind a router that
# only a directed broadcast reaches, with a second simulator on FAR_FLEET.
# A FAR_FLEET of segment:FILE instead puts FILE on a second segment of the
# app's own (scripts/netns.sh), as on a workstation with two ports.
# The test program runs in the app namespace; everything is removed again.
#
#   run_ctl_e2e.sh TEST_PROGRAM TESKCTL UNITSIM FLEET GTEST_FILTER [FAR_FLEET]
#
#   app      10.77.0.1/16 to the units, 10.79.0.1/24 to the router; a route
#            to 10.78.1.0/24 through the router
#   router   10.79.0.2/24 and 10.78.1.1/24, forwarding, directed broadcasts
#            to 10.78.1.255 included; a limited broadcast stops here
#   far      every address of 10.78.1.0/24 but the router's is local
#
# Exit code 77 (CTest's skip) when not root, with a line saying why.
set -euo pipefail
program=$1 teskctl=$2 unitsim=$3 fleet=$4 filter=$5 far_fleet=${6:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../../scripts/netns.sh"
tesk_netns_skip_unless_root "the teskctl end-to-end tests need root to create network namespaces;" \
  "run the test command as root to run them."
# shellcheck source=tests/e2e/verdict.sh
source "$here/../../e2e/verdict.sh"
TESK_NS_ROUTER="tesk-${TESK_NET_ID}-router"
TESK_NS_FAR="tesk-${TESK_NET_ID}-far"
far_pid=""
finish() {
  tesk_stop_pid "$far_pid"
  ip netns del "$TESK_NS_ROUTER" 2>/dev/null || true
  ip netns del "$TESK_NS_FAR" 2>/dev/null || true
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

tesk_netns_require_root "The teskctl end-to-end tests"
export TESK_SIM_LIFETIME=600
tesk_netns_up
tesk_netns_start_sim "$unitsim" --fleet "$fleet"

far_log=""
if [ "${far_fleet#segment:}" != "$far_fleet" ]; then
  far_fleet=${far_fleet#segment:}
  tesk_netns_add_segment
  tesk_netns_start_sim2 "$unitsim" --fleet "$far_fleet"
  far_log=$TESK_SIM2_LOG
elif [ -n "$far_fleet" ]; then
  a="tk${TESK_NET_ID}r" r="tk${TESK_NET_ID}s" f="tk${TESK_NET_ID}f" rf="tk${TESK_NET_ID}g"
  ip netns add "$TESK_NS_ROUTER"
  ip netns add "$TESK_NS_FAR"
  ip link add "$a" type veth peer name "$r"
  ip link set "$a" netns "$TESK_NS_APP"
  ip link set "$r" netns "$TESK_NS_ROUTER"
  ip link add "$rf" type veth peer name "$f"
  ip link set "$rf" netns "$TESK_NS_ROUTER"
  ip link set "$f" netns "$TESK_NS_FAR"

  ip -n "$TESK_NS_APP" addr add 10.79.0.1/24 dev "$a"
  ip -n "$TESK_NS_APP" link set "$a" up
  ip -n "$TESK_NS_APP" route add 10.78.1.0/24 via 10.79.0.2 dev "$a"

  ip -n "$TESK_NS_ROUTER" link set lo up
  ip -n "$TESK_NS_ROUTER" addr add 10.79.0.2/24 dev "$r"
  ip -n "$TESK_NS_ROUTER" addr add 10.78.1.1/24 dev "$rf"
  ip -n "$TESK_NS_ROUTER" link set "$r" up
  ip -n "$TESK_NS_ROUTER" link set "$rf" up
  ip -n "$TESK_NS_ROUTER" route add 10.77.0.0/16 via 10.79.0.1 dev "$r"
  ip netns exec "$TESK_NS_ROUTER" sysctl -qw net.ipv4.ip_forward=1
  # A directed broadcast is forwarded only when both the whole stack and the
  # interface it arrives on allow it.
  ip netns exec "$TESK_NS_ROUTER" sysctl -qw net.ipv4.conf.all.bc_forwarding=1
  ip netns exec "$TESK_NS_ROUTER" sysctl -qw "net.ipv4.conf.$r.bc_forwarding=1"

  ip -n "$TESK_NS_FAR" link set lo up
  ip -n "$TESK_NS_FAR" link set "$f" up
  ip -n "$TESK_NS_FAR" route add local 10.78.1.0/24 dev "$f" table local
  ip -n "$TESK_NS_FAR" route add 10.78.1.1/32 dev "$f" table local src 10.78.1.2
  ip -n "$TESK_NS_FAR" route add default via 10.78.1.1 dev "$f" onlink

  far_log="$TESK_NETNS_TMP/far.log"
  : >"$far_log"
  ip netns exec "$TESK_NS_FAR" "$unitsim" --fleet "$far_fleet" --broadcast-alias 10.78.1.255 \
    --log "$far_log" --lifetime-s 600 </dev/null 2>"$TESK_NETNS_TMP/far.err" &
  far_pid=$!
  if ! tesk_wait_for "$far_log" '"event":"ready"' 20; then
    echo "The simulator behind the router did not start:" >&2
    cat "$TESK_NETNS_TMP/far.err" >&2
    exit 1
  fi
fi

status=0
output="$TESK_NETNS_TMP/test.out"
ip netns exec "$TESK_NS_APP" env TESKCTL="$teskctl" TESK_E2E_FLEET="$fleet" \
  TESK_E2E_SIM_LOG="$TESK_SIM_LOG" TESK_E2E_FAR_FLEET="$far_fleet" TESK_E2E_FAR_LOG="$far_log" \
  TESK_E2E_TMP="$TESK_NETNS_TMP" HOME="$TESK_NETNS_TMP" \
  timeout --kill-after=10 240 "$program" --gtest_filter="$filter" 2>&1 | tee "$output" ||
  status=$?
tesk_e2e_verdict "$status" "$output" "$filter" "$far_log"
