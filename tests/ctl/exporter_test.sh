#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real teskctl exporter, in a network of its own (scripts/netns.sh) with
# simulated units, sent requests raw over a TCP socket on the namespace's
# loopback: GET /metrics answers with the exposition; every other method
# and path is told 404; malformed, oversized and abandoned requests are
# refused or dropped and the server answers the next scrape; scrapes within
# the minimum interval are served the last scan, so the units hear one
# discovery; the units are only ever asked, never set; and SIGTERM ends it
# with exit status 0.
#
#   exporter_test.sh TESKCTL UNITSIM PROMTOOL
#
# Exit code 77 (CTest's skip) when not root.
set -uo pipefail
teskctl=$1 unitsim=$2 promtool=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=scripts/netns.sh
source "$here/../../scripts/netns.sh"
tesk_netns_skip_unless_root
exporter_pid=""
finish() {
  tesk_stop_pid "$exporter_pid"
  tesk_netns_down
}
trap finish EXIT
trap 'exit 130' INT TERM

tesk_netns_up
fleet=$TESK_NETNS_TMP/fleet.json
cat >"$fleet" <<'FLEET'
{"units": [
  {"mac": "00:1A:2B:00:0B:01", "hostName": "exported-1", "address": "10.77.11.1",
   "status": {"syncSource": 1, "locked": 1}},
  {"mac": "00:1A:2B:00:0B:02", "hostName": "exported-2", "address": "10.77.11.2",
   "status": {"syncSource": 1, "locked": 0}}
]}
FLEET
tesk_netns_start_sim "$unitsim" --fleet "$fleet" || exit 1

failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: got [$2], want [$3]"
    failures=$((failures + 1))
  fi
}

port=19732
err=$TESK_NETNS_TMP/exporter.err
ip netns exec "$TESK_NS_APP" "$teskctl" exporter --listen "127.0.0.1:$port" --wait 0.5 \
  --timeout 0.5 --min-interval 3600 2>"$err" &
exporter_pid=$!
if ! tesk_wait_for "$err" "serving /metrics" 20; then
  echo "FAIL the exporter did not start:"
  cat "$err"
  exit 1
fi

# raw REQUEST_FILE: sends the bytes of the file on a new connection and
# prints what comes back until the server closes it (at most 10 s).
raw() {
  # shellcheck disable=SC2016 # expanded by the inner shell
  ip netns exec "$TESK_NS_APP" bash -c '
    exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
    cat "$2" >&3
    timeout 10 cat <&3' _ "$port" "$1"
}
status_of() { head -n1 | tr -d '\r' | cut -d' ' -f2; }
request=$TESK_NETNS_TMP/request
ask() {
  printf '%b' "$1" >"$request"
  raw "$request"
}

get=$'GET /metrics HTTP/1.1\r\nHost: exporter\r\nConnection: close\r\n\r\n'
printf '%s' "$get" >"$request"
raw "$request" >"$TESK_NETNS_TMP/first"
check "GET /metrics: 200" "$(status_of <"$TESK_NETNS_TMP/first")" 200
sed '1,/^\r$/d' "$TESK_NETNS_TMP/first" >"$TESK_NETNS_TMP/body"
check "GET /metrics: every unit" "$(grep -c '^tesk_unit_info{' "$TESK_NETNS_TMP/body")" 2
check "GET /metrics: the unit not locked" \
  "$(grep -F 'tesk_unit_locked{mac="00:1A:2B:00:0B:02"}' "$TESK_NETNS_TMP/body")" \
  'tesk_unit_locked{mac="00:1A:2B:00:0B:02"} 0'
if command -v "$promtool" >/dev/null 2>&1; then
  check "GET /metrics: promtool reports nothing" \
    "$("$promtool" check metrics <"$TESK_NETNS_TMP/body" 2>&1)" ""
fi

# name|request|the status it must get
cases=(
  'POST to /metrics|POST /metrics HTTP/1.1\r\nHost: e\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi|404'
  'HEAD of /metrics|HEAD /metrics HTTP/1.1\r\nHost: e\r\nConnection: close\r\n\r\n|404'
  'the root|GET / HTTP/1.1\r\nHost: e\r\nConnection: close\r\n\r\n|404'
  'another path|GET /metrics/x HTTP/1.1\r\nHost: e\r\nConnection: close\r\n\r\n|404'
  'a path that climbs|GET /../metrics HTTP/1.1\r\nHost: e\r\nConnection: close\r\n\r\n|404'
  'a query is the same page|GET /metrics?x=1 HTTP/1.1\r\nHost: e\r\nConnection: close\r\n\r\n|200'
  'a method nobody knows|BREW /metrics HTTP/1.1\r\nHost: e\r\nConnection: close\r\n\r\n|400'
  'no request line|\r\n\r\n|400'
  'a line that is no request|GARBAGE\r\n\r\n|400'
  'a body of another method, refused unread|PUT /metrics HTTP/1.1\r\nHost: e\r\nContent-Length: 999999999\r\nConnection: close\r\n\r\nx|404'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name bytes want <<<"$entry"
  check "$name: $want" "$(ask "$bytes" | status_of)" "$want"
done

# A header line far past the server's limit, and a request given up half-way.
{
  printf 'GET /metrics HTTP/1.1\r\nHost: e\r\nX-Long: '
  head -c 300000 /dev/zero | tr '\0' a
  printf '\r\nConnection: close\r\n\r\n'
} >"$request"
long=$(raw "$request" | status_of)
check "an oversized header is not served" "$([ "$long" != 200 ] && echo refused)" refused
printf 'GET /metr' >"$request"
# shellcheck disable=SC2016 # expanded by the inner shell
ip netns exec "$TESK_NS_APP" bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1"; cat "$2" >&3' _ \
  "$port" "$request"
printf '%s' "$get" >"$request"
check "after all that, GET /metrics: 200" "$(raw "$request" | status_of)" 200
check "the exporter is still running" "$(kill -0 "$exporter_pid" 2>/dev/null && echo yes)" yes

# Every scrape fell within the minimum interval of the first: one discovery.
discoveries() { grep -c '"event":"received".*"action":"announce' "$TESK_SIM_LOG"; }
check "one discovery for every scrape within the interval" "$(discoveries)" 1
check "the units were only asked" \
  "$(grep '"event":"received"' "$TESK_SIM_LOG" | grep -vc '"action":"\(announce\|status\)')" 0

kill -TERM "$exporter_pid"
wait "$exporter_pid"
check "SIGTERM: exit status 0" "$?" 0
exporter_pid=""

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
