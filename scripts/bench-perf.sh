#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Performance benchmark at plant scale: Tesk's real frame and listener
# against bursts of simulated units, each figure beside a reference program
# measured in the same invocation, the same way.
#
#   sudo bash scripts/bench-perf.sh [N ...]      (default: 100 1000 5000 20000)
#
#   bursts     N units answer one discovery at once and spread over 100 ms:
#              Scan to the last row on screen (tools/loadbench) against a
#              bare receive loop (tools/perfbench/bare_receive.cpp) and a
#              bare toolkit list (tools/perfbench/bare_list.cpp) fed one
#              announce per event and fed in batches, and the GUI thread's
#              longest stretch away from its event loop; TESK_BENCH_PASSES
#              (default 3) passes over the four programs, one after another
#   stock cap  the same at line rate for TESK_BENCH_STOCK_COUNTS (default
#              1000 5000 20000; empty: none), every receive buffer request
#              of the measured programs cut to a stock Debian's cap of 212992
#              (tools/perfbench/stock_cap.cpp, loaded into those processes
#              alone: the machine's sysctls are never changed), the simulator
#              sending in bursts (unitsim --burst, on TESK_BENCH_BURST_SENDERS
#              threads, default 8), teskctl measured beside
#              them in the first pass, once for each link of
#              TESK_BENCH_LINK_RATES (default "unpaced 1gbit 100mbit"): the
#              units' side of the veth pair paced as an Ethernet link of that
#              rate carries the burst (tc's rate notation; unpaced: as fast
#              as the veth pair takes it); Tesk, teskctl, the bare loop and
#              the bare list side by side, with the rounds in which each had
#              every unit, the datagrams dropped, whether each loss was told,
#              and the rate the burst was sent and arrived at
#   start-up   exec to the window shown and the first discovery on the wire,
#              tesk against a bare 800 x 600 wx frame, by one launcher
#              (tools/perfbench/launch.cpp)
#   memory     resident memory per listed unit, 5000 units with their status
#              replies held, beyond the empty window
#   exit       close request to the end of the process, 5000 units listed
#
# Every run has a network of its own (scripts/netns.sh, a fresh namespace
# pair, removed afterwards) and an X server of its own (scripts/xvfb.sh).
# What each figure means: docs/performance.md. A benchmark, not a test: it
# reports figures, marks those that miss their goal, and fails only when it
# cannot run. Raw lines stay in build/bench/perf-results.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$TESK_ROOT/scripts/netns.sh"
source "$TESK_ROOT/scripts/xvfb.sh"
tesk_netns_require_root "The performance benchmark"

counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 1000 5000 20000)
spreads=(0 100)
scans=7          # Scans per burst run, after the start-up discovery
bare_rounds=7    # rounds of the bare receive loop per burst run
# Passes over Tesk and its references per burst, one program after another:
# a machine whose load drifts then weighs on each of them alike.
passes=${TESK_BENCH_PASSES-3}
[[ "$passes" =~ ^[1-9][0-9]*$ ]] ||
  { echo "TESK_BENCH_PASSES: \"$passes\" is not a number of passes" >&2; exit 2; }
# How the batched list reference takes its rows (tools/perfbench/bare_list.cpp;
# docs/performance.md gives what each feed measured).
list_feed=${TESK_BENCH_LIST_FEED-batch}
[[ "$list_feed" =~ ^(batch|frozen)$ ]] ||
  { echo "TESK_BENCH_LIST_FEED: \"$list_feed\" is neither batch nor frozen" >&2; exit 2; }
starts=21        # launches of each program for the start-up medians, alternating
memory_units=5000
memory_runs=5    # each also times one exit
ctl_runs=7       # teskctl scans per stock-cap burst run
ctl_wait=1       # its --wait: a burst at line rate is over within 0.3 s
receive_request=4194304  # what the listener asks for (protocol/listener.cpp)
stock_rmem_max=212992    # a stock Debian's cap on any receive buffer request
read -r -a stock_counts <<<"${TESK_BENCH_STOCK_COUNTS-1000 5000 20000}"
read -r -a link_rates <<<"${TESK_BENCH_LINK_RATES-unpaced 1gbit 100mbit}"
[ ${#link_rates[@]} -gt 0 ] || link_rates=(unpaced)
for rate in "${link_rates[@]}"; do
  [[ "$rate" =~ ^(unpaced|[0-9]+[kmg]?bit)$ ]] ||
    { echo "TESK_BENCH_LINK_RATES: \"$rate\" is neither unpaced nor a rate such as 1gbit or 100mbit" >&2; exit 2; }
done
# What an Ethernet link carries beyond the frame that tc measures (which
# holds the 14-byte header): preamble and start delimiter 8, checksum 4 and
# the inter-frame gap 12. An 84-byte announce takes 150 bytes of the wire.
link_overhead=24
link_burst=1600          # one full frame: a link sends one frame at a time
link_queue=67108864      # bytes the pacing may hold: any burst, whole
link_packets=1000000     # datagrams the unpaced FIFO may hold: any burst, whole
# Threads of the simulator that send a burst side by side: one thread hands
# the system fewer datagrams a second than a gigabit link carries.
burst_senders=${TESK_BENCH_BURST_SENDERS-8}
[[ "$burst_senders" =~ ^[1-9][0-9]*$ ]] ||
  { echo "TESK_BENCH_BURST_SENDERS: \"$burst_senders\" is not a number of threads" >&2; exit 2; }

build="$TESK_ROOT/build/bench"
results="$build/perf-results"
tesk_install_deps
tesk_bench_build tesk unitsim loadbench tesk_bare_receive tesk_bare_frame tesk_bare_list \
  tesk_launch teskctl tesk_stock_cap
unitsim="$build/tools/unitsim/unitsim"
loadbench="$build/tools/loadbench/loadbench"
bare_receive="$build/tools/perfbench/tesk_bare_receive"
bare_frame="$build/tools/perfbench/tesk_bare_frame"
bare_list="$build/tools/perfbench/tesk_bare_list"
launch="$build/tools/perfbench/tesk_launch"
teskctl="$build/ctl/teskctl"
stock_cap="$build/tools/perfbench/libtesk_stock_cap.so"
rm -rf "$results"
mkdir -p "$results"
runtime_root=$(mktemp -d /dev/shm/tesk-bench.XXXXXX)

finish() {
  tesk_xvfb_stop
  tesk_netns_down
  rm -rf "$runtime_root"
}
trap finish EXIT
trap 'exit 130' INT TERM

# The listener's request is capped by net.core.rmem_max, which the
# namespaces read from the machine and may not change; the benchmark leaves
# the machine's value alone. Below the request, drops in the first table
# measure the cap, not Tesk: it says so.
rmem_found=$(sysctl -n net.core.rmem_max)
rmem_note="$rmem_found"
if [ "$rmem_found" -lt "$receive_request" ]; then
  rmem_note="$rmem_found (below the listener's request of $receive_request: the first table's bursts are capped)"
  echo "net.core.rmem_max is $rmem_found, below the listener's request of $receive_request" >&2
fi

# The simulator binds a socket per unit. Root may still lack the right to
# raise the hard limit; then the units beyond it answer from the wildcard
# socket, in the same burst, and the count is reported.
max_units=$memory_units
for n in "${counts[@]}" "${stock_counts[@]}"; do [ "$n" -gt "$max_units" ] && max_units=$n; done
fd_need=$((max_units + 64))
if [ "$(ulimit -Hn)" != unlimited ] && [ "$(ulimit -Hn)" -lt "$fd_need" ]; then
  ulimit -n "$fd_need" 2>/dev/null || ulimit -Sn "$(ulimit -Hn)"
elif [ "$(ulimit -Sn)" != unlimited ] && [ "$(ulimit -Sn)" -lt "$fd_need" ]; then
  ulimit -Sn "$fd_need"
fi

run_id=0
# Sets up a fresh network (with a simulator of N units over SPREAD ms unless
# N is 0, given the further simulator arguments) and an X server:
# network_up N SPREAD [UNITSIM ARGS...]
network_up() {
  local n=$1 spread=$2
  shift 2
  run_id=$((run_id + 1))
  TESK_NET_ID="$$-$run_id"
  source "$TESK_ROOT/scripts/netns.sh"
  tesk_netns_up
  if [ "$n" -gt 0 ]; then
    tesk_netns_start_sim "$unitsim" --count "$n" --spread-ms "$spread" "$@"
  fi
  tesk_xvfb_start "$TESK_NETNS_TMP/xvfb.log" 1024x768x24 ip netns exec "$TESK_NS_APP" ||
    { cat "$TESK_NETNS_TMP/xvfb.log" >&2; exit 1; }
  # The first GTK client of an X server probes its GL visuals, loading
  # Mesa's software renderer (some 50 MB resident), and leaves the answer on
  # the root window for later clients. A bare frame pays for that here, so
  # that no measured process does.
  in_app "$launch" --timeout-ms 30000 --window -- "$bare_frame" >/dev/null || true
}

network_down() {
  tesk_xvfb_stop
  tesk_netns_down
}

# Runs a command in the app namespace on the X server, with a private
# runtime directory (mode 0700) of its own: in_app COMMAND...
# A desktop session's runtime directory is a tmpfs (/run/user/UID); Tesk's
# instance lock is written and synced there at every start. On a disk, that
# sync alone took a median 3.6 to 8.2 ms a start here while other work wrote
# to the disk, and a bare frame takes no lock, so the
# directories are made on a tmpfs, as a session has them.
in_app() {
  local runtime
  runtime=$(mktemp -d "$runtime_root/runtime.XXXXXX")
  ip netns exec "$TESK_NS_APP" env DISPLAY="$TESK_XVFB_DISPLAY" XDG_RUNTIME_DIR="$runtime" \
    timeout 900 "$@"
}

# The units that could not have a socket of their own, from the simulator's
# warnings.
shared_socket_units() {
  grep -c '"event":"warning"' "$TESK_SIM_LOG" || true
}

echo "$(nproc) cores; net.core.rmem_max $rmem_note; descriptor limit $(ulimit -Sn)" >&2

# --- Start-up and the empty window ----------------------------------------
echo "== start-up: tesk and the bare frame, $starts launches each; the empty window's memory" >&2
network_up 0 0
for i in $(seq 0 "$starts"); do
  # Launch 0 of each warms the file caches and is not counted.
  tesk_file=startup-tesk.jsonl bare_file=startup-bare.jsonl
  [ "$i" -gt 0 ] || tesk_file=startup-warm.jsonl bare_file=startup-warm.jsonl
  in_app "$launch" --timeout-ms 30000 --window --discovery-on "$TESK_VETH_APP" -- \
    "$build/tesk" >>"$results/$tesk_file" || true
  in_app "$launch" --timeout-ms 30000 --window -- "$bare_frame" >>"$results/$bare_file" || true
done
for i in 1 2 3; do
  in_app "$loadbench" --expect 0 --settle-ms 1000 >>"$results/memory-empty.jsonl" || true
done
network_down

# --- Memory and exit at 5000 units ----------------------------------------
echo "== memory and exit: $memory_units units, status replies held, $memory_runs runs" >&2
network_up "$memory_units" 0
memory_shared=$(shared_socket_units)
for i in $(seq 1 "$memory_runs"); do
  in_app "$launch" --timeout-ms 600000 -- "$loadbench" --expect "$memory_units" --scans 0 \
    --memory --close >>"$results/memory-loaded.jsonl" || true
done
network_down

# --- Bursts ---------------------------------------------------------------
notes=()
# The app namespace's counters of /proc/net/snmp that NAMES name, each as
# TABLE:COUNTER ("Udp:RcvbufErrors"), one number each in the order given:
# snmp_counters NAME...
snmp_counters() {
  ip netns exec "$TESK_NS_APP" awk -v names="$*" '
    BEGIN { n = split(names, want, " ") }
    { table = substr($1, 1, length($1) - 1) }
    # Each table is a line of the names of its counters, then one of their values.
    !seen[table]++ { for (i = 2; i <= NF; i++) col[table ":" $i] = i; next }
    { for (k = 1; k <= n; k++) if (index(want[k], table ":") == 1) got[k] = $col[want[k]] }
    END { for (k = 1; k <= n; k++) printf "%s%s", got[k], (k < n ? " " : "\n") }' /proc/net/snmp
}
# The app namespace's datagrams dropped for want of receive buffer room.
rcvbuf_errors() { snmp_counters Udp:RcvbufErrors; }
# Every other place on the way where the app namespace counts a datagram
# lost, one number each in this order: UDP's datagrams to no socket, its
# other receive errors beyond the buffer's, the IP layer's discards, and
# the veth pair's own drops at either end.
other_loss_names=(NoPorts MemErrors InCsumErrors InDiscards rx_dropped tx_dropped)
other_losses() {
  echo "$(snmp_counters Udp:NoPorts Udp:MemErrors Udp:InCsumErrors Ip:InDiscards)" \
    "$(ip netns exec "$TESK_NS_APP" cat "/sys/class/net/$TESK_VETH_APP/statistics/rx_dropped")" \
    "$(ip netns exec "$TESK_NS_UNITS" cat "/sys/class/net/$TESK_VETH_UNITS/statistics/tx_dropped")"
}
# What moved between two snapshots of other_losses, named; empty when none did:
# other_losses_moved BEFORE AFTER
other_losses_moved() {
  local -a a b
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  local i moved=""
  for i in "${!other_loss_names[@]}"; do
    [ "${b[$i]:-0}" = "${a[$i]:-0}" ] || moved+="${moved:+, }${other_loss_names[$i]} $((b[i] - a[i]))"
  done
  echo "$moved"
}
# One teskctl scan of the stock-cap runs, summed up in one JSON line:
# ctl_scan ROUND
ctl_scan() {
  local round=$1 code=0
  in_app env LD_PRELOAD="$stock_cap" TESK_STOCK_RMEM_MAX="$stock_rmem_max" "$teskctl" scan --format json --wait "$ctl_wait" \
    --max-units 1000000 >"$TESK_NETNS_TMP/ctl.json" 2>"$TESK_NETNS_TMP/ctl.err" || code=$?
  python3 - "$round" "$code" "$TESK_NETNS_TMP/ctl.json" "$TESK_NETNS_TMP/ctl.err" <<'PY'
import json, sys
round_, code, out, err = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
try:
    doc = json.load(open(out))
except ValueError:
    doc = {"units": [], "discovery": {}}
d = doc.get("discovery", {})
print(json.dumps({"round": int(round_), "code": code, "listed": len(doc["units"]),
                  "discoveries": d.get("rounds"), "dropped": d.get("dropped"),
                  "mayBeMissing": d.get("unitsMayBeMissing"),
                  "err": open(err).read().strip()}, separators=(",", ":")))
PY
}
# One burst run: Tesk, the bare loop, the bare list and the batched list, in
# as many passes, on the same simulator, raw lines under PREFIX, over a link
# of RATE (default unpaced);
# under the stock cap (STOCK set) with the simulator in burst mode, every
# program's receive buffer request cut to the stock cap, and teskctl too:
# burst N SPREAD PREFIX [RATE [STOCK]]
burst() {
  local n=$1 spread=$2 prefix=$3 rate=${4:-unpaced} stock=${5:-} shared before program i
  local programs=(tesk bare list batched) capped=()
  if [ -n "$stock" ]; then
    network_up "$n" "$spread" --burst --burst-senders "$burst_senders"
    programs=(tesk ctl bare list batched)
    capped=(env LD_PRELOAD="$stock_cap" TESK_STOCK_RMEM_MAX="$stock_rmem_max")
    # As a workstation's network card does, the app's end of the veth pair
    # takes the burst in on a kernel thread of its own (threaded NAPI, which
    # GRO switches on; with TSO off at the units' end every datagram goes
    # that way): otherwise the simulator's sending thread would do the
    # workstation's whole receive path itself, and the burst could leave no
    # faster than one thread both sends and receives. A full ring holds the
    # sender back rather than dropping; unpaced, a FIFO as long as any burst
    # takes what waits, so that every datagram lost is lost at the program's
    # socket, where the figures count it.
    ip netns exec "$TESK_NS_APP" ethtool -K "$TESK_VETH_APP" gro on >/dev/null
    ip netns exec "$TESK_NS_APP" sh -c "echo 1 >/sys/class/net/$TESK_VETH_APP/threaded"
    ip netns exec "$TESK_NS_UNITS" ethtool -K "$TESK_VETH_UNITS" tso off >/dev/null
    # Each unit of a plant finds the workstation's hardware address on its
    # own; here every unit shares one neighbour table, whose queue for an
    # address still unresolved holds 256 datagrams and drops the rest
    # without a count any socket sees. The address is known beforehand.
    ip -n "$TESK_NS_UNITS" neigh replace "$TESK_APP_ADDRESS" dev "$TESK_VETH_UNITS" nud permanent \
      lladdr "$(ip -n "$TESK_NS_APP" -o link show dev "$TESK_VETH_APP" | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)"
    if [ "$rate" = unpaced ]; then
      ip netns exec "$TESK_NS_UNITS" tc qdisc add dev "$TESK_VETH_UNITS" root pfifo limit "$link_packets"
    fi
  else
    network_up "$n" "$spread"
  fi
  if [ "$rate" != unpaced ]; then
    # Paced where the units' answers leave, as a real link to the
    # workstation carries them no faster than its rate.
    ip netns exec "$TESK_NS_UNITS" tc qdisc add dev "$TESK_VETH_UNITS" root tbf rate "$rate" \
      burst "$link_burst" limit "$link_queue" overhead "$link_overhead"
  fi
  shared=$(shared_socket_units)
  cut -d' ' -f1-3 /proc/loadavg >"$prefix-load.txt"
  [ "$shared" -eq 0 ] || notes+=("$n units, spread $spread ms${4:+, link $4}: $shared units \
answered from the simulator's wildcard socket (descriptor limit $(ulimit -Sn)); the burst is the same size.")
  : >"$prefix-drops.txt"
  : >"$prefix-tesk.jsonl"
  : >"$prefix-bare.jsonl"
  : >"$prefix-list.jsonl"
  : >"$prefix-batched.jsonl"
  [ -z "$stock" ] || : >"$prefix-ctl.jsonl"
  local pass others_before moved
  local -a others=()
  local -A drops=()
  for program in "${programs[@]}"; do drops[$program]=0; done
  for pass in $(seq 1 "$passes"); do
    for program in "${programs[@]}"; do
      # teskctl's scans are many already: one pass of them.
      [ "$program" != ctl ] || [ "$pass" -eq 1 ] || continue
      before=$(rcvbuf_errors)
      others_before=$(other_losses)
      case $program in
        tesk) in_app "${capped[@]}" "$loadbench" --expect "$n" --scans "$scans" >>"$prefix-tesk.jsonl" || true ;;
        ctl) for i in $(seq 1 "$ctl_runs"); do ctl_scan "$i" >>"$prefix-ctl.jsonl"; done ;;
        bare) in_app "${capped[@]}" "$bare_receive" --expect "$n" --rounds "$bare_rounds" >>"$prefix-bare.jsonl" || true ;;
        list) in_app "${capped[@]}" "$bare_list" --expect "$n" --rounds "$bare_rounds" --feed row \
          >>"$prefix-list.jsonl" || true ;;
        batched) in_app "${capped[@]}" "$bare_list" --expect "$n" --rounds "$bare_rounds" \
          --feed "$list_feed" >>"$prefix-batched.jsonl" || true ;;
      esac
      drops[$program]=$((drops[$program] + $(rcvbuf_errors) - before))
      moved=$(other_losses_moved "$others_before" "$(other_losses)")
      [ -z "$moved" ] || others+=("$program (pass $pass): $moved")
    done
  done
  if [ ${#others[@]} -gt 0 ]; then
    notes+=("$n units, spread $spread ms${4:+, link $4}${stock:+, stock cap}: datagrams lost \
beyond the receive buffer: $(IFS=';'; echo "${others[*]}" | sed 's/;/; /g').")
  elif [ -n "$stock" ]; then
    notes+=("$n units, spread $spread ms${4:+, link $4}, stock cap: no datagram was counted lost \
beyond the receive buffer ($(echo "${other_loss_names[*]}" | sed 's/ /, /g') all unchanged).")
  fi
  for program in "${programs[@]}"; do echo "$program ${drops[$program]}" >>"$prefix-drops.txt"; done
  grep '"event":"burst"' "$TESK_SIM_LOG" >"$prefix-sim.jsonl" || true
  if [ "$rate" != unpaced ] || [ -n "$stock" ]; then
    ip netns exec "$TESK_NS_UNITS" tc -s qdisc show dev "$TESK_VETH_UNITS" >"$prefix-link.txt"
  fi
  network_down
}
for n in "${counts[@]}"; do
  for spread in "${spreads[@]}"; do
    echo "== burst: $n units, spread $spread ms" >&2
    burst "$n" "$spread" "$results/burst-$n-$spread"
  done
done
if [ ${#stock_counts[@]} -gt 0 ]; then
  for n in "${stock_counts[@]}"; do
    for rate in "${link_rates[@]}"; do
      echo "== burst under the stock cap ($stock_rmem_max): $n units at line rate, link $rate," \
        "load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
      burst "$n" 0 "$results/stock-$n-0-$rate" "$rate" stock
    done
  done
fi
[ "${memory_shared:-0}" -eq 0 ] || notes+=("memory runs: $memory_shared units answered from the \
simulator's wildcard socket (descriptor limit $(ulimit -Sn)).")

# --- The table ------------------------------------------------------------

# The values of "KEY":value in the JSON lines on standard input.
# Nothing (not a failure) when no line has it: a burst whose every round
# missed units still gets its row.
field() { { grep -o "\"$1\":[^,}]*" || true; } | cut -d: -f2 | tr -d '"'; }
# The figures of the rounds that finished (-1: never got there).
finished() { grep -v '^-1' || true; }
# The median of numbers, one a line; "-" when there are none.
median() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# A figure and whether it keeps its goal: mark VALUE OP LIMIT TEXT
mark() {
  local value=$1 op=$2 limit=$3 text=$4
  if [ "$value" = "-" ]; then echo "- ✗"; return; fi
  if awk -v v="$value" -v l="$limit" -v op="$op" \
       'BEGIN { exit !((op == "le" && v <= l) || (op == "lt" && v < l)) }'; then
    echo "$text"
  else
    echo "$text ✗"
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b <= 0) print "-"; else printf "%.2f\n", a / b }'; }

failures=()
# Every round's checks, start-up round included: check_rounds LABEL FILE EXPECTED
check_rounds() {
  local label=$1 file=$2 expected=$3 line round
  [ -s "$file" ] || { failures+=("$label: no round reported"); return; }
  while IFS= read -r line; do
    round=$(field round <<<"$line")
    [ "$(field listed <<<"$line")" = "$expected" ] ||
      failures+=("$label, round $round: $(field listed <<<"$line") of $expected listed")
    [ "$(field statusOk <<<"$line")" = 1 ] ||
      failures+=("$label, round $round: status bar read $(grep -o '"statusText":"[^"]*"' <<<"$line" | cut -d: -f2)")
    [ "$(field selectionOk <<<"$line")" = 1 ] ||
      failures+=("$label, round $round: $(field selectedRows <<<"$line") rows selected, or not the first unit to arrive")
    [ "$(field onScreenMs <<<"$line")" != "-1.0" ] ||
      failures+=("$label, round $round: the last row was never painted")
    [ "$(field polls <<<"$line")" != 0 ] ||
      failures+=("$label, round $round: the poll wrapper never saw the event loop")
    [ "$(field receiveBufferDrops <<<"$line")" = 0 ] ||
      failures+=("$label, round $round: $(field receiveBufferDrops <<<"$line") datagrams dropped by the receive buffer")
    [ "$(field receiveBufferDrops <<<"$line")" = 0 ] || [ "$(field lossTold <<<"$line")" = 1 ] ||
      failures+=("$label, round $round: answers were dropped and the status bar did not say so")
  done <"$file"
}
# teskctl's scans: each lists every unit; one that does not must say units
# may be missing and exit 1: check_ctl_runs LABEL FILE EXPECTED
check_ctl_runs() {
  local label=$1 file=$2 expected=$3 line round
  [ -s "$file" ] || { failures+=("$label, teskctl: no run reported"); return; }
  while IFS= read -r line; do
    round=$(field round <<<"$line")
    [ "$(field listed <<<"$line")" = "$expected" ] ||
      failures+=("$label, teskctl, run $round: $(field listed <<<"$line") of $expected listed after $(field discoveries <<<"$line") discoveries")
    if [ "$(field listed <<<"$line")" != "$expected" ] &&
      { [ "$(field mayBeMissing <<<"$line")" != true ] || [ "$(field code <<<"$line")" = 0 ]; }; then
      failures+=("$label, teskctl, run $round: units missing and not said (exit $(field code <<<"$line"))")
    fi
  done <"$file"
}
# The bare list's rounds: every one lists every unit, with nothing dropped.
check_list_rounds() {
  local label=$1 file=$2 expected=$3 line round
  [ -s "$file" ] || { failures+=("$label, bare list: no round reported"); return; }
  while IFS= read -r line; do
    round=$(field round <<<"$line")
    [ "$(field listed <<<"$line")" = "$expected" ] ||
      failures+=("$label, bare list, round $round: $(field listed <<<"$line") of $expected listed")
    [ "$(field receiveBufferDrops <<<"$line")" = 0 ] ||
      failures+=("$label, bare list, round $round: $(field receiveBufferDrops <<<"$line") datagrams dropped")
  done <"$file"
}

# Rounds in which a program had every unit, of its rounds: whole FILE KEY N
whole() {
  local total complete
  total=$(grep -c . "$1" || true)
  complete=$(grep -c "\"$2\":$3[,}]" "$1" || true)
  echo "$complete/$total"
}

# The stock-cap row's own cells, from the raw files of STEM: the rounds in
# which each program had every unit; the datagrams the namespace dropped
# while each ran; the losses each told (Tesk: rounds with drops whose status
# bar said answers were lost; teskctl: the drops it counted and reported,
# against the namespace's); teskctl's discoveries (the most in one scan)
# and its failed runs; the rate the simulator sent each burst at (median)
# and the rate the bare loop received it at (median over its whole rounds,
# first to Nth announce): stock_cells STEM N
stock_cells() {
  python3 - "$1" "$2" <<'PY'
import json, statistics, sys
stem, n = sys.argv[1], int(sys.argv[2])
def lines(name):
    try:
        return [json.loads(l) for l in open(f"{stem}-{name}.jsonl") if l.strip()]
    except (OSError, ValueError):
        return []
tesk, ctl, bare, lst, batched, sim = (lines(x) for x in ("tesk", "ctl", "bare", "list", "batched", "sim"))
drops = dict(l.split() for l in open(f"{stem}-drops.txt") if l.strip())
whole = lambda rows, key: f"{sum(1 for r in rows if r.get(key) == n)}/{len(rows)}"
lossy = [r for r in tesk if r.get("receiveBufferDrops", 0) > 0]
told = sum(1 for r in lossy if r.get("lossTold") == 1)
ctl_counted = sum(r.get("dropped") or 0 for r in ctl)
ctl_reported = sum(r.get("dropped") or 0 for r in ctl if "dropped" in r.get("err", ""))
most = max((r.get("discoveries") or 0 for r in ctl), default=0)
failed = sum(1 for r in ctl if r.get("code") != 0)
sent = [r["perSecond"] for r in sim if r.get("replies") == n and r.get("sent") == n]
arrived = [(n - 1) * 1000.0 / (r["nthMs"] - r["firstMs"]) for r in bare
           if r.get("counted") == n and r.get("nthMs", -1) > r.get("firstMs", 0) >= 0]
rate = lambda v: f"{statistics.median(v) / 1000:.0f}k" if v else "-"
print(f"| {whole(tesk, 'listed')}, {whole(ctl, 'listed')}, {whole(bare, 'counted')}, "
      f"{whole(lst, 'listed')}, {whole(batched, 'listed')} | {drops.get('tesk', '-')}, "
      f"{drops.get('ctl', '-')}, {drops.get('bare', '-')}, {drops.get('list', '-')}, "
      f"{drops.get('batched', '-')} | {told}/{len(lossy)}, "
      f"{ctl_reported} of {drops.get('ctl', '-')} | {most}, {failed} | {rate(sent)}, {rate(arrived)} |")
PY
}

# One table of bursts, the runs under PREFIX-N-SPREAD (PREFIX-N-SPREAD-RATE
# where a link rate is given; those tables show the link, in place of the
# spread, and the rounds with every unit and the datagrams dropped by each
# program): burst_table PREFIX LABEL_SUFFIX "N SPREAD [RATE]" ...
burst_table() {
  local prefix=$1 suffix=$2 pair n spread rate stem tesk_file bare_file list_file scan_lines
  local listed tesk_ms busy_ms bare_complete bare_ms bare_short list_ms r rl listed_text label
  local batched_file batched_ms rb
  local row
  shift 2
  read -r _ _ rate <<<"$1"
  if [ -n "$rate" ]; then
    echo "| units | link | listed | rounds with every unit: Tesk, teskctl, bare loop, bare list, batched list | dropped (RcvbufErrors): Tesk, teskctl, bare loop, bare list, batched list | losses told: Tesk (rounds), teskctl (datagrams) | teskctl: most discoveries in a scan, failed runs | datagrams/s: sent, arrived | Tesk: Scan to last row on screen | bare loop: send to last announce | ratio (goal ≤ 3) | bare list: send to last row on screen | ratio to it (goal ≤ 1.3) | batched list: send to last row on screen | ratio to it (goal ≤ 1.1) | longest busy stretch (goal < 100 ms) |"
    echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  else
    echo "| units | spread | listed | Tesk: Scan to last row on screen | bare loop: send to last announce | ratio (goal ≤ 3) | bare list: send to last row on screen | ratio to it (goal ≤ 1.3) | batched list: send to last row on screen | ratio to it (goal ≤ 1.1) | longest busy stretch (goal < 100 ms) |"
    echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  fi
  for pair in "$@"; do
    read -r n spread rate <<<"$pair"
    stem="$prefix-$n-$spread${rate:+-$rate}"
    tesk_file="$stem-tesk.jsonl"
    bare_file="$stem-bare.jsonl"
    list_file="$stem-list.jsonl"
    batched_file="$stem-batched.jsonl"
    label="$n units, spread $spread ms${rate:+, link $rate}$suffix"
    check_rounds "$label" "$tesk_file" "$n"
    check_list_rounds "$label" "$list_file" "$n"
    check_list_rounds "$label, batched" "$batched_file" "$n"
    [ ! -f "$stem-ctl.jsonl" ] || check_ctl_runs "$label" "$stem-ctl.jsonl" "$n"
    scan_lines=$(grep '"trigger":"scan"' "$tesk_file" || true)
    listed=$(field listed <<<"$scan_lines" | sort -n | head -1)
    [ -n "$listed" ] || listed="-"
    tesk_ms=$(field onScreenMs <<<"$scan_lines" | finished | median)
    busy_ms=$(field longestBusyMs <<<"$scan_lines" | sort -n | tail -1)
    [ -n "$busy_ms" ] || busy_ms="-"
    bare_complete=$(grep -v '"lastMs":-1' "$bare_file" || true)
    bare_ms=$(field lastMs <<<"$bare_complete" | median)
    bare_short=$(($(grep -c . "$bare_file" || true) - $(grep -c . <<<"$bare_complete" || true)))
    [ "$bare_short" -le 0 ] ||
      failures+=("$label: the bare loop missed announces in $bare_short rounds")
    list_ms=$({ grep '"trigger":"scan"' "$list_file" || true; } | field onScreenMs | finished | median)
    batched_ms=$({ grep '"trigger":"scan"' "$batched_file" || true; } | field onScreenMs | finished |
      median)
    rb=$(ratio "$tesk_ms" "$batched_ms")
    r=$(ratio "$tesk_ms" "$bare_ms")
    rl=$(ratio "$tesk_ms" "$list_ms")
    listed_text=$listed
    [ "$listed" = "$n" ] || listed_text="$listed ✗"
    if [ -z "$rate" ]; then
      row="| $n | $spread ms | $listed_text |"
    else
      row="| $n | $rate | $listed_text $(stock_cells "$stem" "$n")"
      [ ! -s "$stem-load.txt" ] || notes+=("$label: load average $(cat "$stem-load.txt") at the start.")
      if [ -f "$stem-link.txt" ]; then
        # tbf counts an overlimit each time the link's rate held a datagram
        # back: none means the answers came slower than the link carries them.
        local held requeued lost
        held=$(grep -o 'overlimits [0-9]*' "$stem-link.txt" | head -1 | cut -d' ' -f2)
        requeued=$(grep -o 'requeues [0-9]*' "$stem-link.txt" | head -1 | cut -d' ' -f2)
        lost=$(grep -o 'dropped [0-9]*' "$stem-link.txt" | head -1 | cut -d' ' -f2)
        notes+=("$label: the link held datagrams back $held times (tc overlimits), found the receiving ring full $requeued times (requeues) and dropped $lost.")
      fi
    fi
    echo "$row $tesk_ms ms | $bare_ms ms |" \
      "$(mark "$r" le 3 "$r") | $list_ms ms | $(mark "$rl" le 1.3 "$rl") |" \
      "$batched_ms ms | $(mark "$rb" le 1.1 "$rb") | $(mark "$busy_ms" lt 100 "$busy_ms ms") |"
  done
}

echo
echo "### Bursts"
echo
pairs=()
for n in "${counts[@]}"; do
  for spread in "${spreads[@]}"; do pairs+=("$n $spread"); done
done
burst_table "$results/burst" "" "${pairs[@]}"
if [ ${#stock_counts[@]} -gt 0 ]; then
  echo
  echo "### Bursts at line rate under the stock receive limit (requests cut to $stock_rmem_max)"
  echo
  pairs=()
  for n in "${stock_counts[@]}"; do
    for rate in "${link_rates[@]}"; do pairs+=("$n 0 $rate"); done
  done
  burst_table "$results/stock" ", stock cap" "${pairs[@]}"
fi

tesk_start=$(field readyMs <"$results/startup-tesk.jsonl" | finished | median)
bare_start=$(field readyMs <"$results/startup-bare.jsonl" | finished | median)
start_ratio=$(ratio "$tesk_start" "$bare_start")
for f in startup-tesk startup-bare; do
  bad=$(grep -vc '"launch":"ready".*"window":"800x600"' "$results/$f.jsonl" || true)
  [ "$bad" -eq 0 ] || failures+=("$f: $bad launches not ready with an 800x600 window")
done
empty_kb=$(field rssKb <"$results/memory-empty.jsonl" | median)
loaded_kb=$(grep '"memory":"loaded"' "$results/memory-loaded.jsonl" | field rssKb | median)
kib_per_unit=$(awk -v a="$loaded_kb" -v b="$empty_kb" -v n="$memory_units" \
  'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f\n", (a - b) / n }')
exit_ms=$(field exitMs <"$results/memory-loaded.jsonl" | finished | median)
while IFS= read -r line; do
  [ "$(field statusReplies <<<"$line")" = "$memory_units" ] ||
    failures+=("memory run: $(field statusReplies <<<"$line") of $memory_units status replies handled")
  [ "$(field listed <<<"$line")" = "$memory_units" ] ||
    failures+=("memory run: $(field listed <<<"$line") of $memory_units listed")
done < <(grep '"memory":"loaded"' "$results/memory-loaded.jsonl" || true)

echo
echo "### Start-up, memory, exit"
echo
echo "| figure | Tesk | reference | ratio | goal |"
echo "|---|---:|---:|---:|---|"
echo "| start-up: exec to window shown and discovery sent (median of $starts) |" \
  "$tesk_start ms | $bare_start ms (bare frame) | $(mark "$start_ratio" le 1.2 "$start_ratio") | ratio ≤ 1.2 |"
echo "| memory per listed unit, $memory_units units with status replies held (medians of $memory_runs and 3 runs) |" \
  "$(mark "$kib_per_unit" le 4 "$kib_per_unit KiB") | $empty_kb KiB (empty window) | | ≤ 4 KiB |"
echo "| exit: close request to process end, $memory_units units listed (median of $memory_runs) |" \
  "$(mark "$exit_ms" le 50 "$exit_ms ms") | | | ≤ 50 ms |"
echo
echo "$(nproc) cores; net.core.rmem_max $rmem_note. ✗: misses its goal."
echo "Tesk: median of $((scans * passes)) Scans per burst (the start-up discovery not counted); longest busy"
echo "stretch: the worst of those Scans. Bare loop, bare list and batched list (feed $list_feed):"
echo "median of $((bare_rounds * passes)) rounds (the lists' warm-up rounds not counted). Each program"
echo "ran $passes times per burst, in turn, $scans Scans or $bare_rounds rounds a run."
for note in "${notes[@]}"; do echo "$note"; done
echo
if [ ${#failures[@]} -eq 0 ]; then
  echo "Checks: every round listed every unit, with the count in the status bar and the first"
  echo "unit to arrive selected; nothing was dropped."
else
  echo "Checks that failed:"
  for f in "${failures[@]}"; do echo "- $f"; done
fi
echo
echo "Raw lines: $results"
