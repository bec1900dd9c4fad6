#!/usr/bin/env bash
# Floods Tesk's listener with junk for a while and checks that it loses
# nothing it should keep:
#
#   sudo bash scripts/bench-flood.sh [SECONDS] [ANNOUNCE-EVERY]
#
# Two network namespaces of the script's own, joined by a veth pair, hold
# the tool (10.78.0.1) and the units (10.78.0.2); nothing else is reachable
# from either, and both go when the script ends. The tool's main window runs
# with its real listener under a private X server; the junk (random sizes
# 0-1600 and types, and every accepted type one byte short and one long),
# the valid announces among it and the answers to status requests come from
# the units' side. Figures in docs/flood.md. A benchmark, not a test: it
# reports what it saw and ends non-zero only when something was lost.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

seconds=${1:-10}
every=${2:-20000}
if [ "$(id -u)" -ne 0 ]; then
  echo "bench-flood.sh makes network namespaces: run it as root" >&2
  exit 2
fi
tesk_install_deps

dir="$TESK_ROOT/build/bench"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$TESK_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTESK_WERROR=ON
fi
cmake --build "$dir" -j "$(nproc)" --target tesk_floodbench

id=$$
app="tesk-flood-$id-app"
units="tesk-flood-$id-units"
cleanup() {
  ip netns del "$app" 2>/dev/null || true
  ip netns del "$units" 2>/dev/null || true
}
trap cleanup EXIT
ip netns add "$app"
ip netns add "$units"
ip link add "tf${id}a" type veth peer name "tf${id}u"
ip link set "tf${id}a" netns "$app"
ip link set "tf${id}u" netns "$units"
ip -n "$app" link set lo up
ip -n "$app" addr add 10.78.0.1/16 dev "tf${id}a"
ip -n "$app" link set "tf${id}a" up
ip -n "$app" route add 255.255.255.255/32 dev "tf${id}a"
ip -n "$units" link set lo up
ip -n "$units" addr add 10.78.0.2/16 dev "tf${id}u"
ip -n "$units" link set "tf${id}u" up

echo "== $seconds s of junk, a valid announce every $every datagrams"
home=$(mktemp -d)
trap 'cleanup; rm -rf "$home"' EXIT
ip netns exec "$app" env HOME="$home" XDG_RUNTIME_DIR="$home" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  "$dir/tesk_floodbench" --units-netns "/run/netns/$units" --seconds "$seconds" \
  --announce-every "$every"
