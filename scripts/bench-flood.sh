#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Floods Tesk's listener with junk for a while and checks that it loses
# nothing it should keep:
#
#   sudo bash scripts/bench-flood.sh [SECONDS] [ANNOUNCE-EVERY]
#
# The network namespaces of scripts/netns.sh hold the tool (10.77.0.1) and
# the units (10.77.0.2); nothing else is reachable from either, and both go
# when the script ends. The tool's main window runs
# with its real listener under a private X server; the junk (random sizes
# 0-1600 and types, and every accepted type one byte short and one long),
# the valid announces among it and the answers to status requests come from
# the units' side. Figures in docs/flood.md. A benchmark, not a test: it
# reports what it saw and ends non-zero only when something was lost.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

seconds=${1:-10}
every=${2:-20000}
tesk_install_deps

tesk_bench_build tesk_floodbench
dir=$TESK_BENCH_DIR
bench="$dir/tools/floodbench/tesk_floodbench"

source "$TESK_ROOT/scripts/netns.sh"
# shellcheck source=scripts/xvfb.sh
source "$TESK_ROOT/scripts/xvfb.sh"
tesk_netns_require_root "scripts/bench-flood.sh"
home=$(mktemp -d)
trap 'tesk_xvfb_stop; tesk_netns_down; rm -rf "$home"' EXIT
trap 'exit 130' INT TERM
tesk_netns_up
tesk_xvfb_start "$home/xvfb.log" 1280x1024x24 ip netns exec "$TESK_NS_APP" ||
  { cat "$home/xvfb.log" >&2; exit 1; }

echo "== $seconds s of junk, a valid announce every $every datagrams"
ip netns exec "$TESK_NS_APP" env HOME="$home" XDG_RUNTIME_DIR="$home" \
  DISPLAY="$TESK_XVFB_DISPLAY" "$bench" --units-netns "/run/netns/$TESK_NS_UNITS" \
  --app-address "$TESK_APP_ADDRESS" --unit-address "$TESK_UNITS_SOURCE" \
  --seconds "$seconds" --announce-every "$every"
