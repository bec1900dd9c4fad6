#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build's tesk component into a scratch prefix and checks that
# the dissector lands in the Lua plugin folder that tshark reads, under the
# prefix /usr as the package installs it, and that tshark then loads it with
# no option at all.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_SCRIPT LUA_DIR
set -euo pipefail
cmake=$1 build=$2 source_script=$3 lua_dir=$4

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesk-dissector-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$scratch/usr" --component tesk >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  exit 1
}
installed=$scratch/usr/$lua_dir/tesk.lua
if cmp -s "$source_script" "$installed"; then
  echo "ok   the tesk component installs the dissector as $lua_dir/tesk.lua"
else
  fail "no copy of $source_script at $installed"
fi

global=$(HOME=$scratch tshark -G folders 2>/dev/null | awk -F'\t+' '/^Global Lua Plugins:/ { print $2 }')
if [ "$global" = "/usr/$lua_dir" ]; then
  echo "ok   under /usr that is tshark's global Lua plugin folder, $global"
else
  fail "tshark's global Lua plugin folder is '$global', the install puts it in /usr/$lua_dir"
fi

# A Lua plugin folder is read at every start: the personal one stands in for
# the global one here, so that nothing outside the scratch folder changes.
home=$scratch/home
mkdir -p "$home/.local/lib/wireshark"
ln -s "$scratch/usr/$lua_dir" "$home/.local/lib/wireshark/plugins"
if [ -e "$global/tesk.lua" ]; then
  echo "note the system already has $global/tesk.lua; the check below reads that copy"
  rm "$home/.local/lib/wireshark/plugins"
fi
protocols=$(HOME=$home tshark -G protocols 2>/dev/null | awk -F'\t' '$3 == "tesk"')
if [ -n "$protocols" ]; then
  echo "ok   tshark loads it with no option: $(echo "$protocols" | cut -f1)"
else
  fail "tshark started without options knows no protocol tesk"
fi

# The README's hand-loaded form, -X with the tree's copy, works beside the
# installed one too: the second copy steps aside with a word, instead of
# failing on a second registration of the protocol.
both=$(HOME=$home tshark -G protocols -X lua_script:"$source_script" 2>&1) || true
if grep -q "already loaded" <<<"$both" && ! grep -q "Lua: Error" <<<"$both" &&
  [ "$(awk -F'\t' '$3 == "tesk"' <<<"$both" | wc -l)" -eq 1 ]; then
  echo "ok   -X with the installed copy loaded as well: one protocol tesk, no error"
else
  fail "tshark -X lua_script:$source_script beside the installed copy:"
  grep -E "Lua: Error|tesk" <<<"$both" | head -n 5 >&2
fi

[ "$failures" -eq 0 ]
