#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A network of Tesk's own: two network namespaces joined by a veth pair.
#
#   app side    TESK_NS_APP    10.77.0.1/16, with a route that lets a send to
#                              255.255.255.255 leave through the veth
#   units side  TESK_NS_UNITS  every address of 10.77.0.0/16 is local (except
#                              the app's), so the simulator can bind any unit
#                              address without adding it first
#
# Tesk binds 0.0.0.0:11110, so it cannot share a network stack with the
# simulator; here each has its own. Every address exists only inside these
# namespaces, and nothing here routes anywhere else.
#
# Run directly, it starts the simulator in the units namespace and a command
# (an interactive shell by default) in the app namespace, and tears it all
# down when the command ends or on Ctrl-C. The build's teskctl is on the
# command's PATH. Without simulator arguments it is the demo's network: the
# demo fleet, and the plant's units on a second segment.
#
#   sudo bash scripts/netns.sh [--fleet FILE | --count N ...] [-- COMMAND ARGS...]
#
# Sourced, it offers tesk_netns_up, tesk_netns_start_sim and tesk_netns_down
# to the other scripts; they set their own traps. tesk_netns_add_segment and
# tesk_netns_start_sim2 add a second segment, as on a workstation with two
# ports:
#
#   second side TESK_NS_UNITS2 joined to the app by a second veth pair, the
#                              app at 10.78.0.1/16 there, every other address
#                              of 10.78.0.0/16 local; the app's default route
#                              goes through the first segment, and no route
#                              covers the limited broadcast

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TESK_NET_ID=${TESK_NET_ID:-$$}
TESK_NS_APP="tesk-${TESK_NET_ID}-app"
TESK_NS_UNITS="tesk-${TESK_NET_ID}-units"
TESK_VETH_APP="tk${TESK_NET_ID}a"
TESK_VETH_UNITS="tk${TESK_NET_ID}u"
TESK_APP_ADDRESS=10.77.0.1
TESK_UNITS_SOURCE=10.77.0.2
TESK_UNITS_NET=10.77.0.0/16
TESK_UNITS_BROADCAST=10.77.255.255
TESK_NS_UNITS2="tesk-${TESK_NET_ID}-units2"
TESK_VETH_APP2="tk${TESK_NET_ID}b"
TESK_VETH_UNITS2="tk${TESK_NET_ID}v"
TESK_APP_ADDRESS2=10.78.0.1
TESK_UNITS2_SOURCE=10.78.0.2
TESK_UNITS2_NET=10.78.0.0/16
TESK_UNITS2_BROADCAST=10.78.255.255
TESK_SIM_PID=""
TESK_SIM_LOG=""
TESK_SIM2_PID=""
TESK_SIM2_LOG=""
TESK_NETNS_TMP=""

# A test's first step: unless it runs as root, says TEXT (by default that
# the test needs root for its network namespaces) and exits 77, CTest's
# skip: tesk_netns_skip_unless_root [TEXT...]
tesk_netns_skip_unless_root() {
  [ "$(id -u)" -ne 0 ] || return 0
  echo "SKIPPED: ${*:-this test needs root to create network namespaces.}"
  exit 77
}

tesk_netns_require_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$1 needs root: it creates network namespaces and a veth pair." >&2
    echo "Run it as root, for example: sudo bash $0" >&2
    return 1
  fi
  if ! command -v ip >/dev/null; then
    echo "$1 needs the ip command (Debian package iproute2)." >&2
    return 1
  fi
}

# Joins the app namespace to a new units namespace by a veth pair:
# tesk_netns_join UNITS_NS APP_VETH UNITS_VETH APP_ADDRESS UNITS_SOURCE UNITS_NET
tesk_netns_join() {
  local ns=$1 app_veth=$2 units_veth=$3 app_address=$4 source=$5 net=$6
  ip netns add "$ns"
  # Made inside the namespaces, so that the interface list of the network
  # the suite runs in never changes under a test that reads it.
  ip link add "$app_veth" netns "$TESK_NS_APP" type veth peer name "$units_veth" netns "$ns"

  ip -n "$TESK_NS_APP" addr add "$app_address/16" dev "$app_veth"
  ip -n "$TESK_NS_APP" link set "$app_veth" up

  ip -n "$ns" link set lo up
  ip -n "$ns" link set "$units_veth" up
  # The whole /16 is local here ("any IP"): a socket can bind any unit
  # address, and the namespace answers ARP for it. The app's address is the
  # one exception, reached over the veth.
  ip -n "$ns" route add local "$net" dev "$units_veth" table local
  ip -n "$ns" route add "$app_address/32" dev "$units_veth" table local src "$source"
  ip -n "$ns" route add 255.255.255.255/32 dev "$units_veth"
}

# Creates both namespaces and the veth pair between them.
tesk_netns_up() {
  TESK_NETNS_TMP=$(mktemp -d "/tmp/tesk-${TESK_NET_ID}.XXXXXX")
  ip netns add "$TESK_NS_APP"
  ip -n "$TESK_NS_APP" link set lo up
  tesk_netns_join "$TESK_NS_UNITS" "$TESK_VETH_APP" "$TESK_VETH_UNITS" "$TESK_APP_ADDRESS" \
    "$TESK_UNITS_SOURCE" "$TESK_UNITS_NET"
  # Without it a send to the limited broadcast fails with "network unreachable".
  ip -n "$TESK_NS_APP" route add 255.255.255.255/32 dev "$TESK_VETH_APP"
}

# Adds the second segment, after tesk_netns_up. The broadcast route gives
# way to a default route through the first segment (to a gateway that is
# not there): the routing table alone would send every broadcast there.
tesk_netns_add_segment() {
  tesk_netns_join "$TESK_NS_UNITS2" "$TESK_VETH_APP2" "$TESK_VETH_UNITS2" "$TESK_APP_ADDRESS2" \
    "$TESK_UNITS2_SOURCE" "$TESK_UNITS2_NET"
  ip -n "$TESK_NS_APP" route del 255.255.255.255/32 dev "$TESK_VETH_APP"
  ip -n "$TESK_NS_APP" route add default via 10.77.0.254 dev "$TESK_VETH_APP"
}

# Waits until FILE holds a line matching PATTERN: tesk_wait_for FILE PATTERN SECONDS
tesk_wait_for() { tesk_wait_until "$3" tesk_file_has "$1" "$2"; }

# Starts a simulator in namespace NS and waits for its ready line; its PID
# in TESK_STARTED_PID:
#   tesk_netns_sim NS BROADCAST LOG ERRORS UNITSIM [unitsim args...]
tesk_netns_sim() {
  local ns=$1 broadcast=$2 log=$3 errors=$4 unitsim=$5
  shift 5
  : >"$log"
  ip netns exec "$ns" "$unitsim" "$@" --broadcast-alias "$broadcast" \
    --log "$log" --lifetime-s "${TESK_SIM_LIFETIME:-3600}" </dev/null 2>"$errors" &
  TESK_STARTED_PID=$!
  if ! tesk_wait_for "$log" '"event":"ready"' 20; then
    echo "The unit simulator did not start:" >&2
    cat "$errors" >&2
    return 1
  fi
}

# Starts the simulator in the units namespace, logging to TESK_SIM_LOG, and
# waits for its ready line: tesk_netns_start_sim UNITSIM [unitsim args...]
tesk_netns_start_sim() {
  TESK_SIM_LOG=${TESK_SIM_LOG:-$TESK_NETNS_TMP/unitsim.log}
  tesk_netns_sim "$TESK_NS_UNITS" "$TESK_UNITS_BROADCAST" "$TESK_SIM_LOG" \
    "$TESK_NETNS_TMP/unitsim.err" "$@" || return 1
  TESK_SIM_PID=$TESK_STARTED_PID
}

# The same on the second segment, logging to TESK_SIM2_LOG.
tesk_netns_start_sim2() {
  TESK_SIM2_LOG=${TESK_SIM2_LOG:-$TESK_NETNS_TMP/unitsim2.log}
  tesk_netns_sim "$TESK_NS_UNITS2" "$TESK_UNITS2_BROADCAST" "$TESK_SIM2_LOG" \
    "$TESK_NETNS_TMP/unitsim2.err" "$@" || return 1
  TESK_SIM2_PID=$TESK_STARTED_PID
}

# Ends the simulators started here (by their PIDs) and removes the
# namespaces, which takes the veth pairs with them. Safe to call twice.
tesk_netns_down() {
  tesk_stop_pid "$TESK_SIM_PID"
  tesk_stop_pid "$TESK_SIM2_PID"
  TESK_SIM_PID=""
  TESK_SIM2_PID=""
  ip netns del "$TESK_NS_APP" 2>/dev/null || true
  ip netns del "$TESK_NS_UNITS" 2>/dev/null || true
  ip netns del "$TESK_NS_UNITS2" 2>/dev/null || true
  if [ -n "$TESK_NETNS_TMP" ] && [ -z "${TESK_KEEP_TMP:-}" ]; then rm -rf "$TESK_NETNS_TMP"; fi
  TESK_NETNS_TMP=""
}

tesk_netns_main() {
  set -euo pipefail
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local unitsim=${TESK_UNITSIM:-$root/build/run/tools/unitsim/unitsim}
  local sim_args=() command=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then
      shift
      command=("$@")
      break
    fi
    sim_args+=("$1")
    shift
  done
  local demo=""
  if [ ${#sim_args[@]} -eq 0 ]; then
    sim_args=(--fleet "$root/tools/unitsim/fleets/demo.json")
    demo=yes
  fi
  [ ${#command[@]} -gt 0 ] || command=(bash -i)

  tesk_netns_require_root "scripts/netns.sh"
  if [ ! -x "$unitsim" ]; then
    echo "No simulator at $unitsim: build first (bash scripts/run.sh builds it)," \
      "or point TESK_UNITSIM at one." >&2
    exit 1
  fi
  trap tesk_netns_down EXIT
  trap 'exit 130' INT TERM
  tesk_netns_up
  tesk_netns_start_sim "$unitsim" "${sim_args[@]}"
  echo "Units: $TESK_NS_UNITS (log $TESK_SIM_LOG). App: $TESK_NS_APP, $TESK_APP_ADDRESS." >&2
  if [ -n "$demo" ]; then
    tesk_netns_add_segment
    tesk_netns_start_sim2 "$unitsim" --fleet "$root/tools/unitsim/fleets/plant-segment.json"
    echo "Second segment: $TESK_NS_UNITS2 (log $TESK_SIM2_LOG), the app at $TESK_APP_ADDRESS2." >&2
  fi
  # teskctl of the same build answers to its name in the command.
  local ctl_dir=${TESK_CTL_DIR:-$root/build/run/ctl}
  ip netns exec "$TESK_NS_APP" env PATH="$ctl_dir:$PATH" "${command[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  tesk_netns_main "$@"
fi
