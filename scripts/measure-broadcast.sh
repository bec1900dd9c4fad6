#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures which ways of sending a limited broadcast (255.255.255.255) by a
# chosen interface work on this machine, as root and as an unprivileged
# user, with and without a default route. docs/broadcast.md holds the
# figures. Needs root: it makes three network namespaces of its own (one
# sender joined to two segments by two veth pairs) and removes them again.
#
#   sudo bash scripts/measure-broadcast.sh
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/measure-broadcast.sh needs root: it creates network namespaces." >&2
  exit 1
fi
id=$$
app=tbm-$id-app
tmp=$(mktemp -d)
chmod 755 "$tmp"
listeners=()
cleanup() {
  local pid
  for pid in "${listeners[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${listeners[@]}"; do wait "$pid" 2>/dev/null || true; done
  ip netns del "$app" 2>/dev/null || true
  for n in 1 2; do ip netns del "tbm-$id-s$n" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

ip netns add "$app"
ip -n "$app" link set lo up
for n in 1 2; do
  seg=tbm-$id-s$n
  ip netns add "$seg"
  ip link add "tb${id}a$n" netns "$app" type veth peer name "tb${id}s$n" netns "$seg"
  ip -n "$app" addr add "10.91.$n.1/24" dev "tb${id}a$n"
  ip -n "$app" link set "tb${id}a$n" up
  ip -n "$seg" link set lo up
  ip -n "$seg" addr add "10.91.$n.2/24" dev "tb${id}s$n"
  ip -n "$seg" link set "tb${id}s$n" up
  # Counts what the segment hears on the port, one line per datagram.
  ip netns exec "$seg" /usr/bin/python3 -u -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 11111))
print("ready", flush=True)
while True:
    s.recvfrom(64)
    print("heard", flush=True)' >"$tmp/heard$n" &
  listeners+=($!)
done
for n in 1 2; do
  for _ in $(seq 100); do grep -q ready "$tmp/heard$n" && break; sleep 0.05; done
done

cat >"$tmp/send.py" <<'PY'
import socket, struct, sys
method, ifname, ifaddr = sys.argv[1:4]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
to = ("255.255.255.255", 11111)
try:
    if method == "bound-address":
        s.bind((ifaddr, 0))
        s.sendto(b"probe", to)
    elif method == "bind-to-device":
        s.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, ifname.encode())
        s.sendto(b"probe", to)
    elif method == "pktinfo-ifindex":
        # IP_PKTINFO is 8 on Linux; Python 3.11 does not name it.
        info = struct.pack("@I4s4s", socket.if_nametoindex(ifname), bytes(4), bytes(4))
        s.sendmsg([b"probe"], [(socket.IPPROTO_IP, 8, info)], 0, to)
    else:
        s.sendto(b"probe", to)
    print("sent")
except OSError as e:
    print(e.strerror)
PY

heard() { grep -c heard "$tmp/heard$1" || true; }
# Waits until the count of segment $1 passes $2, or a second has gone.
settle() {
  for _ in $(seq 20); do [ "$(heard "$1")" -gt "$2" ] && return; sleep 0.05; done
}

measure() {
  printf '%-8s %-16s %-10s %-22s %s\n' user method "asked for" "send" "heard on segment 1 / 2"
  for who in root nobody; do
    for method in routing-table bound-address pktinfo-ifindex bind-to-device; do
      for n in 1 2; do
        before1=$(heard 1) before2=$(heard 2)
        run=(ip netns exec "$app")
        [ "$who" = root ] ||
          run+=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        result=$("${run[@]}" /usr/bin/python3 "$tmp/send.py" "$method" "tb${id}a$n" "10.91.$n.1")
        settle "$n" "$([ "$n" = 1 ] && echo "$before1" || echo "$before2")"
        printf '%-8s %-16s %-10s %-22s %s / %s\n' "$who" "$method" "segment $n" "$result" \
          $(($(heard 1) - before1)) $(($(heard 2) - before2))
      done
    done
  done
}

echo "kernel $(uname -r)"
echo "== default route through segment 1"
ip -n "$app" route add default via 10.91.1.254 dev "tb${id}a1" onlink
measure
echo "== no default route, no route for 255.255.255.255"
ip -n "$app" route del default
measure
