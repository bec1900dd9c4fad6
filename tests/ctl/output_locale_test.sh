#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# teskctl's output is read by scripts, so it stays the same whatever language
# the operator's locale names: each case runs under LANG=C and under a German
# locale (LANG, LC_ALL, LC_MESSAGES and LANGUAGE all German, made by
# localedef for the run where it is not installed), and standard output,
# standard error and the exit status must be the same byte for byte. The
# C library's German messages (libc.mo) would show in a reason it gives.
#
# usage: output_locale_test.sh TESKCTL
#
# The run has a network namespace of its own with only loopback up, so that
# a scan reaches nothing but that.
set -uo pipefail

teskctl=$(realpath "$1")

if [ "${TESK_TEST_STAGE:-}" != namespace ]; then
  export TESK_TEST_STAGE=namespace
  user=()
  [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
  exec unshare "${user[@]}" --net -- "$BASH" "${BASH_SOURCE[0]}" "$@"
fi
ip link set lo up

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
german=de_DE.UTF-8
if ! LANG=$german locale charmap 2>/dev/null | grep -qx UTF-8; then
  mkdir "$work/locales"
  localedef -i de_DE -f UTF-8 "$work/locales/$german" >/dev/null 2>&1 || true
  if ! LOCPATH="$work/locales" LANG=$german locale charmap 2>/dev/null | grep -qx UTF-8; then
    echo "SKIPPED: localedef could not make $german (it needs the locales package)"
    exit 77
  fi
  export LOCPATH="$work/locales"
fi

# name | arguments | where standard output goes
cases=(
  "help|--help|pipe"
  "unknown option|--bogus|pipe"
  "a timeout that is no number|scan --timeout nan|pipe"
  "a zones file that is missing|zones set World-Wall $work/missing.json|pipe"
  "an empty network, as a table|scan --timeout 0.2|pipe"
  "an empty network, as JSON|scan --timeout 0.2 --format json|pipe"
  "results to a full disk|scan --timeout 0.2|/dev/full"
)

# run LANGUAGE_ENV... -- ARGS: stdout, stderr and status into $work/out.*
run() {
  local -a environment=()
  while [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  local target=$work/out.stdout
  [ "$sink" = pipe ] || target=$sink
  env -u LC_CTYPE -u LC_NUMERIC "${environment[@]}" "$teskctl" "$@" >"$target" 2>"$work/out.stderr"
  echo "status $?" >"$work/out.status"
  [ "$sink" = pipe ] || : >"$work/out.stdout"
}

status=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name arguments sink <<<"$entry"
  read -r -a args <<<"$arguments"
  run LANG=C LC_ALL=C LC_MESSAGES=C LANGUAGE= -- "${args[@]}"
  for part in stdout stderr status; do cp "$work/out.$part" "$work/c.$part"; done
  run LANG=$german LC_ALL=$german LC_MESSAGES=$german LANGUAGE=de -- "${args[@]}"
  same=1
  for part in stdout stderr status; do
    if ! cmp -s "$work/c.$part" "$work/out.$part"; then
      same=0
      echo "FAIL [$name]: $part differs under $german:"
      diff "$work/c.$part" "$work/out.$part" | sed 's/^/  /'
    fi
  done
  if [ "$same" = 1 ] && [ ! -s "$work/c.stdout" ] && [ ! -s "$work/c.stderr" ]; then
    same=0
    echo "FAIL [$name]: teskctl printed nothing at all, so nothing was compared"
  fi
  [ "$same" = 1 ] && echo "ok [$name]" || status=1
done
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
