#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages as a release does (scripts/package.sh, that is
# dpkg-buildpackage on a copy of the tree) into a scratch directory, and
# checks them as dpkg, lintian and a user see them.
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out=$scratch/out
if ! bash "$TESK_SOURCE_DIR/scripts/package.sh" "$out" >"$scratch/package.log" 2>&1; then
  cat "$scratch/package.log" >&2
  echo "FAIL scripts/package.sh" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
changelog=$TESK_SOURCE_DIR/debian/changelog
debian_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
deb=$out/tesk_${debian_version}_${arch}.deb
dbgsym=$out/tesk-dbgsym_${debian_version}_${arch}.deb
changes=$out/tesk_${debian_version}_${arch}.changes
for f in "$deb" "$dbgsym" "$changes"; do
  if [ ! -f "$f" ]; then
    echo "FAIL no $f; scripts/package.sh made:" >&2
    ls "$out" >&2
    exit 1
  fi
done

field() {
  dpkg-deb --field "$deb" "$1"
}


# The project's version is the upstream part; the revision after the last
# dash is the package's own.
changelog_names_the_project_version() {
  equals "debian/changelog upstream version" "${debian_version%-*}" "$TESK_VERSION"
}
check "debian/changelog's newest entry is the project's version" \
  changelog_names_the_project_version

control_fields_are_right() {
  local ok=0
  equals "Package" "$(field Package)" "tesk" || ok=1
  equals "Version" "$(field Version)" "$debian_version" || ok=1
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

# Without the toolkit's catalogue the window's own texts are German but its
# standard buttons and messages English.
depends_lists_the_toolkit_catalogue() {
  grep -Eq '(^|, )wx3\.2-i18n(,|$| )' <<<"$(field Depends)" && return 0
  echo "  Depends lacks wx3.2-i18n: $(field Depends)" >&2
  return 1
}
check "Depends lists the toolkit's translations" depends_lists_the_toolkit_catalogue

package_holds_the_tool_files() {
  local listed expected diffs
  # Regular files only: dpkg-deb lists directories too.
  listed=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { sub(/^\.\/usr\//, "", $6); print $6 }' |
    LC_ALL=C sort)
  expected=$({
    expected_tesk_files
    echo "share/doc/tesk/changelog.Debian.gz"
    echo "share/doc/tesk/copyright"
    echo "share/lintian/overrides/tesk"
  } | LC_ALL=C sort)
  diffs=$(diff <(echo "$expected") <(echo "$listed")) && return 0
  echo "  unexpected (>) or missing (<) files under /usr:" >&2
  echo "$diffs" | grep '^[<>]' | sed 's/^/    /' >&2
  return 1
}
check "the package holds exactly the tool's files and its documents" package_holds_the_tool_files

everything_is_root_owned_and_under_usr() {
  local bad
  bad=$(dpkg-deb --contents "$deb" | awk '$2 != "root/root" || $6 !~ /^\.\/(usr\/.*)?$/')
  [ -z "$bad" ] && return 0
  echo "  entries not root/root under /usr:" >&2
  echo "$bad" | sed 's/^/    /' >&2
  return 1
}
check "every entry is root's and under /usr" everything_is_root_owned_and_under_usr

dpkg-deb --extract "$deb" "$scratch/root"
dpkg-deb --extract "$dbgsym" "$scratch/dbgsym"
tool=$scratch/root/usr/bin/tesk
executables=(tesk teskctl)

# The debug information goes to tesk-dbgsym, filed under the executable's
# build id, where a debugger looks for it.
debug_information_is_in_dbgsym() {
  local tool=$scratch/root/usr/bin/$1 sections build_id debug
  sections=$(readelf -S --wide "$tool") || return 1
  if grep -Eq '\.debug_info|\.symtab' <<<"$sections"; then
    echo "  /usr/bin/$1 still carries debug information or a symbol table" >&2
    return 1
  fi
  build_id=$(readelf -n "$tool" | sed -n 's/^ *Build ID: *//p')
  debug=$scratch/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  if [ -z "$build_id" ] || [ ! -f "$debug" ]; then
    echo "  no debug file for build id '$build_id' in tesk-dbgsym" >&2
    return 1
  fi
  # readelf finds no interpreter in a debug file, and says so.
  sections=$(readelf -S --wide "$debug" 2>/dev/null) || return 1
  grep -q '\.debug_info' <<<"$sections" || {
    echo "  $debug holds no .debug_info" >&2
    return 1
  }
}
for program in "${executables[@]}"; do
  check "$program is stripped and its debug information is in tesk-dbgsym" \
    debug_information_is_in_dbgsym "$program"
done

# shows TEXT PATTERN FAULT: TEXT matches the extended PATTERN, or FAULT is said.
shows() {
  grep -Eq -- "$2" <<<"$1" && return 0
  echo "  $3" >&2
  return 1
}

# The package build ran the window-free tests before it packed anything: a
# build whose own tests fail makes no package.
package_build_ran_the_tests() {
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$out/build.log")
  shows "$summary" '^100% tests passed, 0 tests failed out of [1-9]' \
    "the package build's log shows no passing test run: '${summary:-nothing}'"
}
check "the package build runs the window-free tests, and they pass" package_build_ran_the_tests

# Built with every hardening feature of dpkg-buildflags.
executable_is_hardened() {
  # Whole outputs first: grep -q ending a pipe early fails it under pipefail.
  local tool=$scratch/root/usr/bin/$1 dynamic segments header symbols ok=0
  dynamic=$(readelf -d "$tool") && segments=$(readelf -lW "$tool") &&
    header=$(readelf -h "$tool") && symbols=$(readelf --dyn-syms -W "$tool") || return 1
  shows "$dynamic" 'BIND_NOW' "not linked with -z now" || ok=1
  shows "$segments" 'GNU_RELRO' "no RELRO segment" || ok=1
  shows "$header" 'Type: *DYN' "not a position-independent executable" || ok=1
  shows "$symbols" '__[a-z_]+_chk@' "calls no fortified functions" || ok=1
  shows "$symbols" '__stack_chk_fail@' "no stack protector" || ok=1
  return $ok
}
for program in "${executables[@]}"; do
  check "$program is hardened (bind now, RELRO, PIE, fortified, stack protector)" \
    executable_is_hardened "$program"
done

# The distribution's own judge of the same, with the two features this
# dpkg's flags leave out: stack-clash and control-flow protection.
# hardening-check says "unknown" of stack-clash protection in a program
# with no frame larger than a page to probe, and passes it.
passes_hardening_check() {
  local report
  report=$(hardening-check "$scratch/root/usr/bin/$1" 2>&1) && return 0
  echo "$report" | sed 's/^/    /' >&2
  return 1
}
for program in "${executables[@]}"; do
  check "$program passes hardening-check (stack clash and control flow included)" \
    passes_hardening_check "$program"
done

# The packaged program, run as a user would, without a display.
packaged_tool_reports_the_version() {
  local got
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$tool" --version)
  equals "tesk --version" "$got" "tesk $TESK_VERSION"
}
check "the packaged tesk --version prints the project's version" packaged_tool_reports_the_version

# lintian on everything the build made. Every tag counts, information and
# pedantic ones too: an accepted one is overridden, with its reason, in
# debian/tesk.lintian-overrides.
lintian_finds_nothing() {
  local tags
  tags=$(lintian --pedantic --display-info --display-experimental "$changes" 2>&1 |
    grep -E '^[A-Z]: ')
  [ -z "$tags" ] && return 0
  echo "  lintian reported:" >&2
  echo "$tags" | sed 's/^/    /' >&2
  return 1
}
check "lintian --pedantic reports no tag" lintian_finds_nothing

# --- Installed and purged with apt-get ------------------------------------

# On a copy-on-write view of this machine (tests/packaging/apt_sandbox.sh),
# as an administrator installs and removes the package. It needs root, for
# the mount namespace and apt-get.
sandbox=$scratch/sandbox
mkdir -p "$sandbox"
if [ "$(id -u)" -ne 0 ]; then
  echo "skip apt-get install and purge: not root"
elif ! unshare -m --propagation private bash "$TESK_SOURCE_DIR/tests/packaging/apt_sandbox.sh" \
  "$deb" "$sandbox" >"$scratch/sandbox.log" 2>&1; then
  cat "$scratch/sandbox.log" >&2
  check "apt-get installs and purges the package in a sandbox" false
else
  installs_with_apt() {
    [ "$(cat "$sandbox/install.status")" = 0 ] && return 0
    tail -n 20 "$sandbox/install.log" >&2
    return 1
  }
  check "apt-get install ./tesk_*.deb installs it" installs_with_apt

  # A menu entry, man tesk, the copyright and the Debian changelog.
  installed_as_a_user_finds_it() {
    local ok=0 f
    for f in "/usr/share/applications/$TESK_APP_ID.desktop" /usr/share/doc/tesk/copyright \
      /usr/share/doc/tesk/changelog.Debian.gz /usr/bin/tesk; do
      grep -qxF "$f" "$sandbox/files" || {
        echo "  dpkg -L tesk lacks $f" >&2
        ok=1
      }
    done
    equals "man -w tesk" "$(cat "$sandbox/man")" "/usr/share/man/man1/tesk.1.gz" || ok=1
    equals "the installed tesk --version" "$(cat "$sandbox/version")" "tesk $TESK_VERSION" || ok=1
    return $ok
  }
  check "once installed: the menu entry, man tesk, copyright and changelog.Debian.gz" \
    installed_as_a_user_finds_it

  tshark_loads_the_dissector() {
    [ -f "$sandbox/protocols" ] || {
      echo "  tshark is not installed" >&2
      return 1
    }
    awk -F'\t' '$3 == "tesk" { found = 1 } END { exit !found }' "$sandbox/protocols" && return 0
    echo "  tshark -G protocols has no protocol tesk once the package is installed" >&2
    return 1
  }
  check "once installed, tshark loads the dissector with no option" tshark_loads_the_dissector

  purge_leaves_nothing() {
    local ok=0
    if [ "$(cat "$sandbox/purge.status")" != 0 ]; then
      tail -n 20 "$sandbox/purge.log" >&2
      ok=1
    fi
    if grep -q "install ok" "$sandbox/after"; then
      echo "  after the purge dpkg still has: $(cat "$sandbox/after")" >&2
      ok=1
    fi
    if [ -s "$sandbox/leftovers" ]; then
      echo "  left behind:" >&2
      sed 's/^/    /' "$sandbox/leftovers" >&2
      ok=1
    fi
    return $ok
  }
  check "apt-get purge tesk leaves nothing behind" purge_leaves_nothing
fi

finish
