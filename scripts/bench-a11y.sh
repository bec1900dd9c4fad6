#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a listed row costs the unit list's face for screen readers: Tesk's
# list beside the toolkit's bare list (tools/perfbench/list_rows.cpp),
# listing N units a round, in three settings:
#
#   no bridge   NO_AT_BRIDGE=1: GTK does not join the accessibility bus
#   no listener the bridge joined, nobody listens (a desktop with
#               accessibility on and no reader running)
#   listener    a screen reader's ear registered for every object event
#               (tools/perfbench/bus_listener.py)
#
#   bash scripts/bench-a11y.sh [N]       (default 5000)
#
# TESK_JOBS=J builds with J jobs (default: one a core).
#
# Everything runs with no network (a namespace of its own with loopback
# only), on an X server and a session bus of its own. A benchmark, not a
# test: it prints the median per-row figures (docs/performance.md) and
# fails only when it cannot run. Raw lines go to build/bench/a11y-results.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$TESK_ROOT/scripts/xvfb.sh"

rows=${1:-5000}
rounds=5
build="$TESK_ROOT/build/bench"
results="$build/a11y-results"

case "${TESK_BENCH_STAGE:-}" in
  "")
    tesk_install_deps
    tesk_bench_build tesk_list_rows
    : >"$results"
    user=()
    [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
    TESK_BENCH_STAGE=namespace unshare "${user[@]}" --net --pid --fork --kill-child \
      --mount-proc -- "$BASH" "${BASH_SOURCE[0]}" "$rows"
    jq -rs '
      def median: sort | if length == 0 then null else .[(length / 2 | floor)] end;
      [.[] | select(.round > 0)] | group_by(.setting) | map(
        . as $runs
        | { setting: .[0].setting,
            tesk: ([$runs[] | select(.list == "tesk") | .usPerRow] | median),
            bare: ([$runs[] | select(.list == "bare") | .usPerRow] | median),
            drain: ([$runs[] | select(.list == "tesk") | .drainMs] | median) })
      | (["| setting | Tesk list, us/row | bare list, us/row | difference | Tesk drain, ms |",
          "|---|---:|---:|---:|---:|"] | .[]),
        (.[] | "| \(.setting) | \(.tesk) | \(.bare) | \((.tesk - .bare) * 100 | round / 100) | \(.drain) |")
    ' "$results"
    exit 0
    ;;
  namespace)
    ip link set lo up
    work=$(mktemp -d)
    trap 'tesk_xvfb_stop; rm -rf "$work"' EXIT
    tesk_xvfb_start "$work/xvfb.log" 1280x1024x24 ||
      { echo "no X server" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    mkdir -m 700 "$work/runtime"
    export DISPLAY=$TESK_XVFB_DISPLAY HOME=$work XDG_RUNTIME_DIR=$work/runtime TESK_WORK=$work
    unset GTK_MODULES
    TESK_BENCH_STAGE=session dbus-run-session -- "$BASH" "${BASH_SOURCE[0]}" "$rows" \
      2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)
    exit 0
    ;;
  session) ;;
esac

run() {  # run SETTING [ENV...]
  local setting=$1
  shift
  env "$@" "$build/tools/perfbench/tesk_list_rows" --rows "$rows" --rounds "$rounds" |
    jq -c --arg s "$setting" '. + {setting: $s}' >>"$results"
}

run "no bridge" NO_AT_BRIDGE=1
run "no listener" -u NO_AT_BRIDGE
coproc listener { exec /usr/bin/python3 "$TESK_ROOT/tools/perfbench/bus_listener.py"; }
trap 'tesk_stop_pid "$listener_PID"' EXIT
read -r -t 30 ready <&"${listener[0]}" && [ "$ready" = listening ] ||
  { echo "the bus listener did not start" >&2; exit 1; }
run "listener" -u NO_AT_BRIDGE
