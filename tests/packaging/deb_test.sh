#!/usr/bin/env bash
# Makes the Debian package from the build, as `cpack -G DEB` does for a
# release, into a scratch directory, and checks what dpkg will see in it.
#
# Besides the variables of common.sh: TESK_CPACK, the cpack of this CMake.
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -z "${TESK_CPACK:-}" ]; then
  echo "TESK_CPACK is not set: run this test through CTest" >&2
  exit 2
fi

out=$scratch/out
if ! "$TESK_CPACK" --config "$TESK_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$out" \
  >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL cpack -G DEB" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
deb=$out/tesk_${TESK_VERSION}_${arch}.deb
if [ ! -f "$deb" ]; then
  echo "FAIL no $deb; cpack made:" >&2
  ls "$out" >&2
  exit 1
fi

field() {
  dpkg-deb --field "$deb" "$1"
}

control_fields_are_right() {
  local ok=0
  equals "Package" "$(field Package)" "tesk" || ok=1
  equals "Version" "$(field Version)" "$TESK_VERSION" || ok=1
  equals "Architecture" "$(field Architecture)" "$arch" || ok=1
  equals "Section" "$(field Section)" "net" || ok=1
  local f
  for f in Maintainer Description Homepage; do
    if [ -z "$(field "$f")" ]; then
      echo "  $f is empty" >&2
      ok=1
    fi
  done
  return $ok
}
check "the control fields name the package, version and architecture" control_fields_are_right

# Depends comes from dpkg-shlibdeps: without it the package installs
# without the toolkit and the tool cannot start.
depends_lists_the_linked_libraries() {
  local depends ok=0 pattern
  depends=$(field Depends)
  for pattern in 'libc6' 'libstdc\+\+6' 'libglib2\.0-0' 'libwxbase3\.2-[0-9]+' \
    'libwxgtk3\.2-[0-9]+'; do
    if ! grep -Eq "(^|, )${pattern} \(>= [^)]+\)" <<<"$depends"; then
      echo "  Depends lacks a versioned $pattern: $depends" >&2
      ok=1
    fi
  done
  return $ok
}
check "Depends lists the libraries the executable links" depends_lists_the_linked_libraries

package_holds_the_tool_files() {
  local listed expected diffs
  # Regular files only: dpkg-deb lists directories too.
  listed=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { sub(/^\.\/usr\//, "", $6); print $6 }' |
    LC_ALL=C sort)
  expected=$(expected_tesk_files)
  diffs=$(diff <(echo "$expected") <(echo "$listed")) && return 0
  echo "  unexpected (>) or missing (<) files under /usr:" >&2
  echo "$diffs" | grep '^[<>]' | sed 's/^/    /' >&2
  return 1
}
check "the package holds exactly the tool's files under /usr" package_holds_the_tool_files

everything_is_root_owned_and_under_usr() {
  local bad
  bad=$(dpkg-deb --contents "$deb" | awk '$2 != "root/root" || $6 !~ /^\.\/(usr\/.*)?$/')
  [ -z "$bad" ] && return 0
  echo "  entries not root/root under /usr:" >&2
  echo "$bad" | sed 's/^/    /' >&2
  return 1
}
check "every entry is root's and under /usr" everything_is_root_owned_and_under_usr

executable_is_stripped() {
  dpkg-deb --extract "$deb" "$scratch/root" || return 1
  local sections
  sections=$(readelf -S --wide "$scratch/root/usr/bin/tesk") || return 1
  if grep -Eq '\.debug_info|\.symtab' <<<"$sections"; then
    echo "  /usr/bin/tesk still carries debug information or a symbol table" >&2
    return 1
  fi
}
check "the packaged executable is stripped" executable_is_stripped

finish
