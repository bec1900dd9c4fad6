#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing and builds the Debian packages tesk and
# tesk-dbgsym from debian/, as Debian builds a package: dpkg-buildpackage
# on a copy of the source tree, so that the tree itself stays clean.
#
#   bash scripts/package.sh [OUT_DIR]    (default build/package)
#
# The packages, the .buildinfo and the .changes land in OUT_DIR; their
# paths are printed last. TESK_JOBS sets the build's parallel jobs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$TESK_ROOT/scripts/lib.sh"
tesk_install_deps

out=$(mkdir -p "${1:-$TESK_ROOT/build/package}" && cd "${1:-$TESK_ROOT/build/package}" && pwd)
jobs=${TESK_JOBS:-$(nproc)}

# dpkg-buildpackage writes its results beside the source directory, and the
# source directory is named as Debian expects.
version=$(dpkg-parsechangelog -l "$TESK_ROOT/debian/changelog" -S Version)
work=$out/source
src=$work/tesk-${version%-*}
rm -rf "$work"
mkdir -p "$src"

tesk_copy_tree "$TESK_ROOT" "$src"

(cd "$src" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log: $work/build.log" >&2
  exit 1
}

arch=$(dpkg --print-architecture)
results=()
for f in "$work"/tesk{,-dbgsym}_"${version}"_"$arch".deb \
  "$work"/tesk_"${version}"_"$arch".{buildinfo,changes}; do
  [ -e "$f" ] || continue
  mv -f "$f" "$out/"
  results+=("$out/$(basename "$f")")
done
mv -f "$work/build.log" "$out/build.log"
rm -rf "$work"
printf '%s\n' "${results[@]}"
