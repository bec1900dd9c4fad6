#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real teskctl's own output: --version prints the project's version,
# and results that cannot be written (a full disk, a closed standard
# output) end in one line on standard error and a non-zero exit, never in
# silence or a signal. Nothing here reaches a network.
#
#   output_test.sh TESKCTL VERSION
set -uo pipefail
teskctl=$1
version=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/teskctl-output.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: got [$2], want [$3]"
    failures=$((failures + 1))
  fi
}

"$teskctl" --version >"$scratch/out" 2>"$scratch/err"
check "--version exits 0" "$?" 0
check "--version prints the project's version" "$(cat "$scratch/out")" "teskctl $version"
check "--version writes nothing to standard error" "$(cat "$scratch/err")" ""

# name | arguments | where standard output goes | exit status | standard error
# The reason the C library gives for a failed write follows the line's
# lead when teskctl still knows it (": No space left on device"); only the
# lead is compared.
lost="teskctl: the results could not be written to standard output"
cases=(
  "the version to a full disk|--version|/dev/full|1|$lost"
  "the help to a full disk|scan --help|/dev/full|1|$lost"
  "the version to a closed standard output|--version|closed|1|$lost"
  "a refusal writes only to standard error|scan --wait nan|/dev/full|2|teskctl: --wait \"nan\": expected seconds from 0 to 3600"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name args out want_status want_err <<<"$entry"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  if [ "$out" = closed ]; then
    "$teskctl" $args >&- 2>"$scratch/err"
  else
    "$teskctl" $args >"$out" 2>"$scratch/err"
  fi
  status=$?
  check "$name: exit status" "$status" "$want_status"
  check "$name: one line on standard error" "$(wc -l <"$scratch/err")" 1
  got=$(cat "$scratch/err")
  check "$name: the line" "${got:0:${#want_err}}" "$want_err"
  case ${got:${#want_err}} in
    "" | ": "[A-Z]*) ;;
    *) check "$name: nothing after the line but a reason" "$got" "$want_err" ;;
  esac
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
