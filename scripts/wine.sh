#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Wine for the Windows build's tests and screenshots: a prefix made once
# and copied for each run, so that each run's Wine server is its own and is
# started inside the run's network namespace (Wine's sockets are made by
# its server, in the namespace the server runs in). Sourced, not run.

TESK_WINE=/usr/lib/wine/wine64
TESK_WINESERVER=/usr/lib/wine/wineserver64
TESK_WINE_PREFIX=""

# tesk_wine_template DIR LOG: prints the path of the prefix template kept
# under DIR for this Wine's version, making it first (about 20 s) when it
# is not there. Returns 1, LOG saying why, when none could be made.
tesk_wine_template() {
  local dir=$1 log=$2 template
  template=$dir/wine-template-$("$TESK_WINE" --version | tr -c 'A-Za-z0-9.-' _)
  if [ ! -f "$template/system.reg" ]; then
    rm -rf "$template.part"
    # In a namespace of its own: the prefix's first start reaches no network.
    unshare -n env WINEPREFIX="$template.part" WINEDEBUG=-all \
      timeout 300 "$TESK_WINE" wineboot -i >"$log" 2>&1 || return 1
    WINEPREFIX=$template.part timeout 60 "$TESK_WINESERVER" -w
    mv "$template.part" "$template"
  fi
  echo "$template"
}

# tesk_wine_fresh_prefix TEMPLATE DEST: ends the Wine server of the prefix
# in use (if any), then makes DEST a copy of TEMPLATE and the prefix in use.
tesk_wine_fresh_prefix() {
  tesk_wine_end
  TESK_WINE_PREFIX=$2
  cp -a "$1" "$TESK_WINE_PREFIX"
}

# tesk_wine_end: ends the Wine server of the prefix in use, and with it
# every program of that prefix; the servers of other prefixes are left be.
tesk_wine_end() {
  [ -n "$TESK_WINE_PREFIX" ] || return 0
  WINEPREFIX=$TESK_WINE_PREFIX "$TESK_WINESERVER" -k 2>/dev/null || true
  WINEPREFIX=$TESK_WINE_PREFIX timeout 60 "$TESK_WINESERVER" -w 2>/dev/null || true
}

# tesk_wine_in NAMESPACE SECONDS PROGRAM ARGS...: a Wine program of the
# prefix in use, in NAMESPACE, on DISPLAY, ended after SECONDS; Wine's debug
# channels off unless TESK_WINE_DEBUG names some.
tesk_wine_in() {
  local namespace=$1 seconds=$2
  shift 2
  ip netns exec "$namespace" env WINEPREFIX="$TESK_WINE_PREFIX" WINEDEBUG="${TESK_WINE_DEBUG:--all}" \
    DISPLAY="${DISPLAY:-}" timeout "$seconds" "$TESK_WINE" "$@"
}

# tesk_wine_windows_path PATH: PATH as Windows programs under Wine name it
# (drive Z: is the root).
tesk_wine_windows_path() { echo "Z:${1//\//\\}"; }
