# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Shared by the packaging tests: their scratch directory, failure bookkeeping
# and what the tool's install component must hold.
#
# The tests are started by CTest with the build's facts in the environment:
#   TESK_BUILD_DIR  TESK_SOURCE_DIR  TESK_CMAKE  TESK_APP_ID
#   TESK_VERSION    TESK_RELEASE_DATE  TESK_WIRESHARK_LUA_DIR
#   TESK_LINGUAS    (the languages of the window's catalogues, space-separated)

set -uo pipefail
export LC_ALL=C.UTF-8

for var in TESK_BUILD_DIR TESK_SOURCE_DIR TESK_CMAKE TESK_APP_ID TESK_VERSION \
  TESK_RELEASE_DATE TESK_WIRESHARK_LUA_DIR TESK_LINGUAS; do
  if [ -z "${!var:-}" ]; then
    echo "$var is not set: run this test through CTest" >&2
    exit 2
  fi
done

read -r -a TESK_LINGUAS <<<"$TESK_LINGUAS"

# The sizes the hicolor theme must carry the icon at.
TESK_REQUIRED_ICON_SIZES=(16 24 32 48 64 128 256)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesk-packaging.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
checks=0

# check NAME COMMAND...: runs one check and records its outcome under NAME.
check() {
  local name=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "ok   $name"
  else
    echo "FAIL $name" >&2
    failures=$((failures + 1))
  fi
}

# equals WHAT ACTUAL EXPECTED: a comparison that says what differed.
equals() {
  if [ "$2" != "$3" ]; then
    echo "  $1: got '$2', expected '$3'" >&2
    return 1
  fi
}

finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}

# install_component DIR COMPONENT: installs one component of the build under
# DIR as its prefix; with no COMPONENT, installs everything.
install_component() {
  local args=(--install "$TESK_BUILD_DIR" --prefix "$1")
  [ -n "${2:-}" ] && args+=(--component "$2")
  "$TESK_CMAKE" "${args[@]}" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    return 1
  }
}

# files_under DIR: every file and link under DIR, relative and sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# What the tool's component installs, relative to the prefix: the package
# holds exactly these, under /usr.
expected_tesk_files() {
  {
    echo "bin/tesk"
    echo "bin/teskctl"
    echo "share/applications/$TESK_APP_ID.desktop"
    echo "share/metainfo/$TESK_APP_ID.metainfo.xml"
    echo "share/man/man1/tesk.1.gz"
    echo "share/man/man1/teskctl.1.gz"
    echo "share/bash-completion/completions/teskctl"
    local lang
    for lang in "${TESK_LINGUAS[@]}"; do
      echo "share/locale/$lang/LC_MESSAGES/tesk.mo"
    done
    # watching the fleet
    echo "lib/systemd/system/teskctl-exporter.service"
    echo "lib/systemd/system/teskctl-metrics.service"
    echo "lib/systemd/system/teskctl-metrics.timer"
    echo "share/tesk/monitoring/tesk-alerts.yml"
    echo "share/tesk/monitoring/tesk-alerts.test.yml"
    echo "share/icons/hicolor/scalable/apps/$TESK_APP_ID.svg"
    echo "$TESK_WIRESHARK_LUA_DIR/tesk.lua"
    local size
    for size in "${TESK_REQUIRED_ICON_SIZES[@]}"; do
      echo "share/icons/hicolor/${size}x${size}/apps/$TESK_APP_ID.png"
    done
  } | LC_ALL=C sort
}

# desktop_key FILE KEY: the value of KEY in the [Desktop Entry] group.
desktop_key() {
  awk -v key="$2" '
    /^\[/ { group = $0; next }
    group == "[Desktop Entry]" && index($0, key "=") == 1 {
      print substr($0, length(key) + 2); exit
    }' "$1"
}
