#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kept toolkit's cache logic, with fake builds that take no time: where
# the cache is, what is taken from it, what is never taken from it (a half
# written or broken entry), what is kept in it, and two runs that race.
#
#   toolkit_cache_test.sh LIBRARY
set -euo pipefail
library=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# A toolkit folder as the real build leaves it: wx-config a relative link
# into lib/, and a label that says which build made it.
cat >"$work/fakes.sh" <<'EOF'
make_toolkit() {
  local dir=$1 label=$2
  mkdir -p "$dir/bin" "$dir/lib/wx/config"
  printf '#!/bin/sh\necho %s\n' "$label" >"$dir/lib/wx/config/msw-unicode-static-3.2"
  chmod +x "$dir/lib/wx/config/msw-unicode-static-3.2"
  ln -s ../lib/wx/config/msw-unicode-static-3.2 "$dir/bin/wx-config"
  echo "$label" >"$dir/lib/label"
}
# The build step: counts its runs, makes PREFIX as build-windows.sh does.
fake_build() {
  echo run >>"$BUILDS"
  make_toolkit "$PREFIX.part" "$LABEL"
  mv "$PREFIX.part" "$PREFIX"
}
failing_build() {
  echo run >>"$BUILDS"
  return 1
}
# Leaves a tree without wx-config, as a build whose install step broke.
empty_build() {
  echo run >>"$BUILDS"
  mkdir -p "$PREFIX/lib"
}
# Waits, with a deadline, until the other racer's build has started too, so
# that both builds are under way before either is kept.
meeting_build() {
  touch "$ARRIVED"
  local deadline=$((SECONDS + 30))
  until [ -e "$OTHER_ARRIVED" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
  fake_build
}
EOF

# kept PREFIX CACHE BUILDER: runs the cache logic as build-windows.sh does
# (set -euo pipefail); sets status, and output (standard error).
kept() {
  local prefix=$1 cache=$2 builder=$3
  status=0
  output=$(PREFIX=$prefix BUILDS=$case_dir/builds LABEL=${LABEL:-new} bash -c \
    'set -euo pipefail; source "$1"; source "$2"; tesk_kept_toolkit "$3" "$4" "$5"' \
    _ "$library" "$work/fakes.sh" "$prefix" "$cache" "$builder" 2>&1 >/dev/null) || status=$?
}
builds() { [ -f "$case_dir/builds" ] && wc -l <"$case_dir/builds" || echo 0; }
label() { cat "$1/lib/label" 2>/dev/null || echo none; }
runs() { [ -x "$1/bin/wx-config" ] && [ "$("$1/bin/wx-config")" = "$(label "$1")" ]; }
no_parts() {
  local left
  left=$(find "$1" -maxdepth 1 \( -name '*.part*' -o -name '*.stale*' \) 2>/dev/null)  || true
  [ -z "$left" ] || fail "left behind: $left"
}

# expect STATUS BUILDS PREFIX-LABEL CACHE-LABEL: the outcome of one case.
expect() {
  local want_status=$1 want_builds=$2 want_prefix=$3 want_cache=$4
  [ "$status" -eq "$want_status" ] || fail "status $status, expected $want_status: $output"
  [ "$(builds)" -eq "$want_builds" ] || fail "$(builds) builds, expected $want_builds"
  [ "$(label "$prefix")" = "$want_prefix" ] || fail "tree has '$(label "$prefix")', expected '$want_prefix'"
  if [ "$want_prefix" != none ] && ! runs "$prefix"; then
    fail "the tree's wx-config does not run"
  fi
  [ "$(label "$cache/key")" = "$want_cache" ] ||
    fail "cache has '$(label "$cache/key")', expected '$want_cache'"
  if [ "$want_cache" != none ] && ! runs "$cache/key"; then
    fail "the cache's wx-config does not run"
  fi
  no_parts "$cache"
  no_parts "$(dirname "$prefix")"
}

# start NAME: a fresh build tree and cache for one case.
start() {
  case_name=$1
  case_dir=$work/$case_name
  prefix=$case_dir/tree/wx-msw/key
  cache=$case_dir/cache
  mkdir -p "$(dirname "$prefix")"
  # shellcheck source=/dev/null
  source "$work/fakes.sh"
}

# Where the cache is: the variable names it, set empty it turns it off,
# unset it is the user's cache folder.
while IFS='|' read -r case_name home setting xdg want; do
  # shellcheck disable=SC2016,SC2086 # an empty setting is no argument
  got=$(env -u TESK_WX_MSW_CACHE -u XDG_CACHE_HOME -u HOME $home $setting $xdg \
    bash -uc 'source "$1"; tesk_toolkit_cache_dir' _ "$library" 2>&1) ||
    fail "the lookup failed: $got"
  [ "$got" = "$want" ] || fail "cache folder '$got', expected '$want'"
done <<'EOF'
default|HOME=/home/op|||/home/op/.cache/tesk/wx-msw
xdg|HOME=/home/op||XDG_CACHE_HOME=/var/xdg|/var/xdg/tesk/wx-msw
xdg-empty|HOME=/home/op||XDG_CACHE_HOME=|/home/op/.cache/tesk/wx-msw
named|HOME=/home/op|TESK_WX_MSW_CACHE=/srv/kept|XDG_CACHE_HOME=/var/xdg|/srv/kept
off|HOME=/home/op|TESK_WX_MSW_CACHE=||
no-home|||||
no-home-xdg|||XDG_CACHE_HOME=/var/xdg|/var/xdg/tesk/wx-msw
EOF

start first-clone
kept "$prefix" "$cache" fake_build
expect 0 1 new new

start later-clone
make_toolkit "$cache/key" cached
kept "$prefix" "$cache" fake_build
expect 0 0 cached cached

start cache-off
kept "$prefix" "" fake_build
expect 0 1 new none
[ ! -e "$cache" ] || fail "a cache folder was made"

start tree-has-it
make_toolkit "$prefix" tree
kept "$prefix" "$cache" fake_build
expect 0 0 tree tree

start broken-tree-entry
mkdir -p "$prefix/lib" && echo half >"$prefix/lib/label"
kept "$prefix" "$cache" fake_build
expect 0 1 new new

# Entries the cache must never hand out, each replaced by a whole build.
while IFS='|' read -r name setup; do
  start "$name"
  mkdir -p "$cache/key"
  (cd "$cache/key" && eval "$setup")
  kept "$prefix" "$cache" fake_build
  expect 0 1 new new
done <<'EOF'
cache-entry-without-wx-config|mkdir -p lib && echo half >lib/label
cache-entry-dangling-wx-config|mkdir -p bin lib && echo half >lib/label && ln -s ../lib/wx/config/gone bin/wx-config
cache-entry-empty|:
EOF

# A run that finds another's entry still being written does not read it;
# the other's half tree is left to its writer.
start entry-being-written
mkdir -p "$cache/key.part.99999/lib" && echo half >"$cache/key.part.99999/lib/label"
kept "$prefix" "$cache" fake_build
rm -rf "$cache/key.part.99999"
expect 0 1 new new

start build-fails
kept "$prefix" "$cache" failing_build
expect 1 1 none none

start build-leaves-no-wx-config
kept "$prefix" "$cache" empty_build
expect 1 1 none none
grep -q 'left no' <<<"$output" || fail "no word of the missing wx-config: $output"

start cache-not-writable
touch "$case_dir/file"
cache=$case_dir/file/cache
kept "$prefix" "$cache" fake_build
expect 0 1 new none
grep -q 'warning' <<<"$output" || fail "no warning of the unwritable cache: $output"

# The rename into place, on its own: it takes the place of a folder that is
# not whole, never of one that is, and never puts one folder inside another.
while IFS='|' read -r name target want_status want_label; do
  start "$name"
  make_toolkit "$case_dir/from" new
  case $target in
    whole) make_toolkit "$case_dir/to" old ;;
    half) mkdir -p "$case_dir/to/lib" && echo half >"$case_dir/to/lib/label" ;;
  esac
  status=0
  bash -c 'source "$1"; tesk_toolkit_install "$2" "$3"' _ "$library" "$case_dir/from" \
    "$case_dir/to" || status=$?
  [ "$status" -eq "$want_status" ] || fail "status $status, expected $want_status"
  [ "$(label "$case_dir/to")" = "$want_label" ] || fail "target has '$(label "$case_dir/to")'"
  [ "$(find "$case_dir/to" -type f | wc -l)" -eq 2 ] || fail "the target is two trees mixed"
  no_parts "$case_dir"
done <<'EOF'
install-absent|absent|0|new
install-over-half|half|0|new
install-over-whole|whole|1|old
EOF

# A copy to where another run has put a whole tree meanwhile succeeds, and
# leaves no folder of its own behind.
start copy-over-whole
make_toolkit "$case_dir/from" new
make_toolkit "$case_dir/to" old
bash -c 'source "$1"; tesk_toolkit_copy "$2" "$3"' _ "$library" "$case_dir/from" \
  "$case_dir/to" || fail "status $?, expected 0"
[ "$(label "$case_dir/to")" = old ] || fail "target has '$(label "$case_dir/to")'"
no_parts "$case_dir"

# Two clones that build at once: both get a whole tree of their own, the
# cache holds one whole build, either one, and no copy in between.
start race
for racer in a b; do
  mkdir -p "$case_dir/$racer/wx-msw"
done
other() { [ "$1" = a ] && echo b || echo a; }
pids=()
for racer in a b; do
  (
    ARRIVED=$case_dir/$racer.arrived
    OTHER_ARRIVED=$case_dir/$(other $racer).arrived
    export ARRIVED OTHER_ARRIVED
    export LABEL=$racer
    prefix=$case_dir/$racer/wx-msw/key
    kept "$prefix" "$cache" meeting_build
    [ "$status" -eq 0 ] || { echo "racer $racer: status $status: $output"; exit 1; }
    if [ "$(label "$prefix")" != "$racer" ] || ! runs "$prefix"; then
      echo "racer $racer: its tree has '$(label "$prefix")'"
      exit 1
    fi
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || fail "a racer failed"
done
[ "$(builds)" -eq 2 ] || fail "$(builds) builds, expected 2"
case $(label "$cache/key") in
  a | b) runs "$cache/key" || fail "the cache's wx-config does not run" ;;
  *) fail "cache has '$(label "$cache/key")'" ;;
esac
[ "$(find "$cache/key" -type f | wc -l)" -eq 2 ] || fail "the cache's entry is two builds mixed"
no_parts "$cache"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "PASS"
