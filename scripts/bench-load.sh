#!/usr/bin/env bash
# Load benchmark: N simulated units answer one discovery all at once; how
# many does Tesk list, and how long from the discovery to the last row?
#
#   sudo bash scripts/bench-load.sh [N ...]      (default: 100 1000 5000)
#
# Each N gets a network of its own (scripts/netns.sh), a simulator with N
# generated units (no reply delay, no spread) and Tesk's real frame and
# listener under Xvfb (tools/loadbench), for three discoveries: the one the
# listener sends at start-up, then two Scans. A benchmark, not a test: it
# reports, and fails only when it cannot run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$TESK_ROOT/scripts/netns.sh"
tesk_netns_require_root "The load benchmark"
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 1000 5000)

build="$TESK_ROOT/build/bench"
tesk_install_deps
cmake -S "$TESK_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target unitsim loadbench >/dev/null

xvfb_pid=""
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

results=$(mktemp)
echo "$(nproc) cores; net.core.rmem_max $(sysctl -n net.core.rmem_max)"
for n in "${counts[@]}"; do
  TESK_NET_ID="$$-$n"
  source "$TESK_ROOT/scripts/netns.sh"
  tesk_netns_up
  tesk_netns_start_sim "$build/tools/unitsim/unitsim" --count "$n"
  display_file="$TESK_NETNS_TMP/display"
  ip netns exec "$TESK_NS_APP" Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
    3>"$display_file" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  tesk_wait_for "$display_file" '[0-9]' 20
  mkdir -m 0700 "$TESK_NETNS_TMP/runtime"
  ip netns exec "$TESK_NS_APP" env DISPLAY=":$(head -n1 "$display_file")" \
    XDG_RUNTIME_DIR="$TESK_NETNS_TMP/runtime" \
    timeout 600 "$build/tools/loadbench/loadbench" --expect "$n" --rounds 3 \
    | sed "s/^/N=$n /" | tee -a "$results" || true
  finish
done

echo
echo "| units | discovery | listed | discovery to last row | receive-buffer drops |"
echo "|---:|---|---:|---:|---:|"
sed -E 's/^N=([0-9]+) .*"trigger":"([a-z-]+)".*"listed":([0-9]+),"lastRowMs":([0-9.-]+),"receiveBufferDrops":(-?[0-9]+).*/| \1 | \2 | \3 | \4 ms | \5 |/' \
  "$results"
rm -f "$results"
