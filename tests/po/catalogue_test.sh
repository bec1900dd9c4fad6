#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each language's catalogue against the template the build extracted from
# the sources: every text translated, none fuzzy, none left over from a text
# the sources no longer have, and every translation of a menu text or a
# format keeping its accelerator and its conversions (msgfmt --check).
#
# usage: catalogue_test.sh TEMPLATE PO_DIR
set -uo pipefail

pot=$1
po_dir=$2
status=0

fail() {
  echo "FAIL [$1]: $2"
  status=1
}

mapfile -t languages < <(grep -v '^#' "$po_dir/LINGUAS")
[ ${#languages[@]} -gt 0 ] || fail LINGUAS "no language is listed in $po_dir/LINGUAS"

for lang in "${languages[@]}"; do
  po=$po_dir/$lang.po
  [ -f "$po" ] || { fail "$lang" "listed, but $po is missing"; continue; }

  out=$(msgcmp "$po" "$pot" 2>&1) ||
    fail "$lang" "texts of the sources without a translation:"$'\n'"$out"

  out=$(msgcmp --use-untranslated "$pot" "$po" 2>&1) ||
    fail "$lang" "translations of texts the sources no longer have:"$'\n'"$out"

  # Nothing but the count: a fuzzy or untranslated entry joins that line,
  # a fault adds lines of its own.
  if ! out=$(LC_ALL=C msgfmt --check --check-accelerators='&' --statistics -o /dev/null "$po" 2>&1) ||
    ! grep -Eqx '[0-9]+ translated messages?\.' <<<"$out"; then
    fail "$lang" "msgfmt finds fuzzy, untranslated or faulty entries:"$'\n'"$out"
  fi
  [ "$status" -ne 0 ] || echo "ok [$lang]: complete, current and well-formed"
done

[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
