#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets in build/fuzz and runs each for a given time.
#
#   bash scripts/fuzz.sh [SECONDS-PER-TARGET] [PROCESSES] [TARGET...]
#
# SECONDS defaults to 60, PROCESSES to 1 (more runs libFuzzer's fork mode on
# that many processes; keep it below the number of cores others need). The
# seeds in tests/fuzz/corpus/NAME are read; what a run adds goes to
# build/fuzz/corpus/NAME, logs to build/fuzz/logs, and any crashing input to
# build/fuzz/artifacts. Ends non-zero when any target found something.
# TESK_FUZZ_RUNS, when set, also ends each target once it has run that many
# inputs, so a run meant to reach a number of executions stops when it has.
# A target with a dictionary (tests/fuzz/NAME.dict) is given it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps

seconds=${1:-60}
procs=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(datagrams address narrow_text fleet zones_document command_line selectors replies fleet_backup)

dir="$TESK_ROOT/build/fuzz"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$TESK_ROOT" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DTESK_FUZZ=ON -DTESK_TESTS=OFF \
    -DTESK_WERROR=ON
fi
cmake --build "$dir" -j 8 --target fuzz

# Longest input per target: a run of datagrams, a typed address, a field,
# a long-form zones document as get prints it, a command line, a selection,
# a run of replies and questions, a fleet backup document.
declare -A max_len=([datagrams]=4096 [address]=256 [narrow_text]=128 [fleet]=128
                    [zones_document]=8192 [command_line]=256 [selectors]=256 [replies]=256
                    [fleet_backup]=2048)

mkdir -p "$dir/logs" "$dir/artifacts"
status=0
printf '%-12s %12s %8s %8s %6s %s\n' target executions cov ft secs findings
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  log="$dir/logs/$t.log"
  mkdir -p "$corpus"
  stamp="$dir/logs/$t.started"
  touch "$stamp"
  args=(-max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-")
  [ -f "$TESK_ROOT/tests/fuzz/$t.dict" ] && args+=(-dict="$TESK_ROOT/tests/fuzz/$t.dict")
  [ "$procs" -gt 1 ] && args+=(-fork="$procs")
  [ -n "${TESK_FUZZ_RUNS:-}" ] && args+=(-runs="$TESK_FUZZ_RUNS")
  rc=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/tests/fuzz/fuzz_$t" "${args[@]}" "$corpus" "$TESK_ROOT/tests/fuzz/corpus/$t" \
    >"$log" 2>&1 || rc=$?

  # Executions: a single process's final stats, or fork mode's last status line.
  if [ "$procs" -gt 1 ]; then
    execs=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')
  else
    execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  fi
  # Coverage: the corpus the run left, loaded by one process. Fork mode's own
  # cov starts from the feature count of the corpus it loads and then adds the
  # edges its jobs report, so it is no count of edges; a single process's
  # figure for the same corpus is.
  line=$("$dir/tests/fuzz/fuzz_$t" -runs=0 -max_len="${max_len[$t]:-4096}" "$corpus" \
           "$TESK_ROOT/tests/fuzz/corpus/$t" 2>&1 | grep -E '^#[0-9]+[[:space:]]+INITED' | tail -1)
  cov=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$line")
  ft=$(sed -E 's/.*ft: ([0-9]+).*/\1/' <<<"$line")
  found=$(find "$dir/artifacts" -name "$t-*" -newer "$stamp" 2>/dev/null | wc -l)
  [ "$rc" -eq 0 ] || status=1
  printf '%-12s %12s %8s %8s %6s %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$seconds" \
    "$( [ "$rc" -eq 0 ] && echo none || echo "exit $rc, $found input(s), see $log")"
done
exit $status
