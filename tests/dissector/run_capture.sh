#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Captures the real traffic between the tool's send routines and the unit
# simulator on the veth of a network of the test's own, then checks what the
# dissector makes of it.
#
#   run_capture.sh TRAFFIC UNITSIM FLEET CHECK
#
# TRAFFIC plays the tool's side (dissector_traffic), CHECK reads the capture
# (dissector_capture_test). Exit code 77 (CTest's skip) when not root. With
# TESK_CAPTURE_COPY set, the capture is also copied there, to look at.
set -euo pipefail
traffic=$1 unitsim=$2 fleet=$3 check=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root "capturing the real traffic needs root to create network namespaces;" \
  "the crafted-capture tests (dissector_test) run without it."
if ! command -v tshark >/dev/null; then
  echo "tshark is not installed: scripts/deps.sh installs it." >&2
  exit 1
fi

capture_pid=""
finish() {
  tesk_stop_pid "$capture_pid"
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

tesk_netns_up
tesk_netns_start_sim "$unitsim" --fleet "$fleet"

# One line per captured datagram, flushed as each arrives: the end mark's
# line shows that every datagram before it is in the capture. tshark says
# that it is capturing some time before it is, so probes (port 7) go out
# until one shows.
capture=$TESK_NETNS_TMP/traffic.pcap
lines=$TESK_NETNS_TMP/capture.lines
: >"$lines"
ip netns exec "$TESK_NS_APP" env HOME="$TESK_NETNS_TMP" \
  tshark -n -l -i "$TESK_VETH_APP" -f "udp port 11110 or udp port 9 or udp port 7" -F pcap \
  -w "$capture" -P -T fields -e udp.dstport >"$lines" 2>"$TESK_NETNS_TMP/tshark.err" &
capture_pid=$!
deadline=$((SECONDS + 20))
until grep -q '^7$' "$lines"; do
  if [ $SECONDS -ge $deadline ]; then
    echo "tshark did not start capturing:" >&2
    cat "$TESK_NETNS_TMP/tshark.err" >&2
    exit 1
  fi
  ip netns exec "$TESK_NS_APP" bash -c "echo probe >/dev/udp/$TESK_UNITS_SOURCE/7" || true
  tesk_wait_for "$lines" '^7$' 1 || true
done

ip netns exec "$TESK_NS_APP" timeout 60 "$traffic" "$TESK_UNITS_SOURCE"
if ! tesk_wait_for "$lines" '^9$' 20; then
  echo "The end mark never reached the capture:" >&2
  cat "$lines" "$TESK_NETNS_TMP/tshark.err" >&2
  exit 1
fi
kill -INT "$capture_pid"
wait "$capture_pid" || true
capture_pid=""

if [ -n "${TESK_CAPTURE_COPY:-}" ]; then cp "$capture" "$TESK_CAPTURE_COPY"; fi
TESK_DISSECTOR_CAPTURE=$capture "$check"
