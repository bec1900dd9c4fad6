#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the main window of two builds of Tesk pixel for pixel, at the
# desktop's own font: each is started in the same state (three units on
# loopback, beta selected with its status shown) and its window taken with
# ImageMagick. For a change that must leave the window's look as it was.
#
#   bash scripts/compare-window.sh REFERENCE_TESK [TESK [ANNOUNCE_ON_LOOPBACK]]
#
# TESK defaults to build/test/tesk, ANNOUNCE_ON_LOOPBACK to the test build's
# (tests/app/announce_on_loopback.cpp). Each run has a network namespace
# with only loopback up and an X server of its own, and no accessibility
# bus. Prints the number of pixels that differ and leaves the two pictures
# and their difference in a folder it names; exits 1 when any pixel differs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

case "${TESK_COMPARE_STAGE:-}" in
  "")
    reference=$(realpath "$1")
    tesk=$(realpath "${2:-$root/build/test/tesk}")
    announce=$(realpath "${3:-$root/build/test/tests/announce_on_loopback}")
    out=$(mktemp -d)
    user=()
    [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
    for which in reference tesk; do
      program=$reference
      [ "$which" = tesk ] && program=$tesk
      TESK_COMPARE_STAGE=namespace unshare "${user[@]}" --net --pid --fork --kill-child \
        --mount-proc -- "$BASH" "${BASH_SOURCE[0]}" "$program" "$announce" "$out/$which.png"
    done
    differing=$(compare -metric AE "$out/reference.png" "$out/tesk.png" "$out/difference.png" \
      2>&1 >/dev/null || true)
    echo "pixels that differ: $differing (pictures in $out)"
    [ "$differing" = 0 ]
    exit
    ;;
  namespace) ;;
  *) echo "unknown stage $TESK_COMPARE_STAGE" >&2; exit 2 ;;
esac

program=$1 announce=$2 picture=$3
source "$root/scripts/xvfb.sh"
source "$root/tests/app/lib.sh"
readonly deadline=30
ip link set lo up
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
trap 'tesk_xvfb_stop; rm -rf "$work"' EXIT
tesk_xvfb_start "$work/xvfb.log" 1280x1024x24 || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=$TESK_XVFB_DISPLAY HOME=$work/home XDG_RUNTIME_DIR=$work/runtime NO_AT_BRIDGE=1
mkdir "$HOME"
(cd "$work" && exec "$program" >"$work/tesk.log" 2>&1) &
tool=$!
trap 'tesk_stop_pid "$tool"; tesk_xvfb_stop; rm -rf "$work"' EXIT
wait_for "$deadline" has_window "$tool" Tesk || { echo "no window" >&2; exit 1; }
window=$(windows_of "$tool" Tesk | head -n1)
xdotool windowfocus --sync "$window"
wait_for "$deadline" bash -c "ss -Hlun 'sport = :11110' | grep -q ." ||
  { echo "the unit port was never bound" >&2; exit 1; }

# The window is taken once two pictures in a row are the same.
settled() {
  import -window "$window" "$work/now.png"
  local sum
  sum=$(md5sum <"$work/now.png")
  [ "$sum" = "$(cat "$work/last" 2>/dev/null)" ] && return 0
  echo "$sum" >"$work/last"
  return 1
}
for unit in 62657461:02 616c706861:01 67616d6d61:03; do
  "$announce" "${unit%:*}" "${unit#*:}"
done
wait_for "$deadline" settled || { echo "the window never settled" >&2; exit 1; }
"$announce" --status
rm -f "$work/last"
wait_for "$deadline" settled || { echo "the window never settled" >&2; exit 1; }
cp "$work/now.png" "$picture"
