#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the 64-bit Windows programs for delivery: a zip to unpack anywhere
# and an installer made with NSIS from packaging/windows/tesk.nsi.
#
#   bash scripts/package-windows.sh TESK_EXE TESKCTL_EXE OUT_DIR
#
# Writes OUT_DIR/tesk-VERSION-win64.zip (one folder, tesk-VERSION-win64,
# holding tesk.exe, teskctl.exe, LICENSE.txt, README.txt and the window's
# message catalogues, LANG/LC_MESSAGES/tesk.mo for each language of
# po/LINGUAS) and
# OUT_DIR/tesk-VERSION-win64-setup.exe, and prints their paths. VERSION is
# the project's, from CMakeLists.txt. A warning of makensis fails the build.
# The zip is the same byte for byte from the same inputs: its times are
# SOURCE_DATE_EPOCH's, or else the last commit's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

if [ $# -ne 3 ]; then
  echo "usage: $0 TESK_EXE TESKCTL_EXE OUT_DIR" >&2
  exit 2
fi
tesk_exe=$1
teskctl_exe=$2

# pe_machine FILE: the machine field of a Windows executable's header
# (8664 for x86-64), or nothing when FILE is none.
pe_machine() {
  local file=$1 offset signature
  [ "$(head -c 2 "$file" | od -An -c | tr -d ' ')" = "MZ" ] || return 0
  offset=$(od -An -t u4 -j 60 -N 4 "$file" | tr -d ' ')
  [ -n "$offset" ] || return 0
  signature=$(od -An -t x1 -j "$offset" -N 4 "$file" | tr -d ' ')
  [ "$signature" = "50450000" ] || return 0
  od -An -t x2 -j $((offset + 4)) -N 2 "$file" | tr -d ' '
}

for exe in "$tesk_exe" "$teskctl_exe"; do
  if [ ! -f "$exe" ]; then
    echo "package-windows: no such file: $exe" >&2
    exit 1
  fi
  machine=$(pe_machine "$exe")
  if [ "$machine" != "8664" ]; then
    echo "package-windows: $exe is not a 64-bit Windows program (x86-64)" >&2
    exit 1
  fi
done

tesk_install_deps nsis zip gettext

version=$(sed -n 's/^project(tesk VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$TESK_ROOT/CMakeLists.txt")
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "package-windows: no version MAJOR.MINOR.PATCH in CMakeLists.txt's project(): '$version'" >&2
  exit 1
fi

out=$(mkdir -p "$3" && cd "$3" && pwd)
name=tesk-$version-win64
zip_file=$out/$name.zip
setup_file=$out/$name-setup.exe

work=$(mktemp -d "$out/.package-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/$name
mkdir -p "$stage"

# Text for Windows: CRLF line ends, as every editor there reads them.
crlf() { sed 's/\r$//; s/$/\r/' "$1"; }
cp "$tesk_exe" "$stage/tesk.exe"
cp "$teskctl_exe" "$stage/teskctl.exe"
crlf "$TESK_ROOT/LICENSE" >"$stage/LICENSE.txt"
sed "s/@VERSION@/$version/g" "$TESK_ROOT/packaging/windows/README.txt.in" >"$work/README.txt"
crlf "$work/README.txt" >"$stage/README.txt"
if grep -q '@[A-Z_]*@' "$stage/README.txt"; then
  echo "package-windows: README.txt.in names a value this script does not fill in" >&2
  exit 1
fi

# The window's catalogues where the toolkit looks for them on Windows: in
# the program's own folder, LANG\LC_MESSAGES\tesk.mo (as on Linux under the
# locale folder). msgfmt checks them as the Linux build does.
mapfile -t languages < <(grep -v '^#' "$TESK_ROOT/po/LINGUAS" | grep -v '^[[:space:]]*$')
catalogues=()
for lang in "${languages[@]}"; do
  mkdir -p "$stage/$lang/LC_MESSAGES"
  msgfmt --check --check-accelerators='&' --output-file="$stage/$lang/LC_MESSAGES/tesk.mo" \
    "$TESK_ROOT/po/$lang.po"
  catalogues+=("$lang/LC_MESSAGES/tesk.mo")
done
# The installer's lines for them: each file put in place, and taken away
# with its folders by the uninstaller.
{
  echo '!macro TESK_INSTALL_CATALOGUES'
  for lang in "${languages[@]}"; do
    echo "  SetOutPath \"\$INSTDIR\\$lang\\LC_MESSAGES\""
    echo "  File \"/oname=tesk.mo\" \"$stage/$lang/LC_MESSAGES/tesk.mo\""
  done
  echo '  SetOutPath "$INSTDIR"'
  echo '!macroend'
  echo '!macro TESK_REMOVE_CATALOGUES'
  for lang in "${languages[@]}"; do
    echo "  Delete \"\$INSTDIR\\$lang\\LC_MESSAGES\\tesk.mo\""
    echo "  RMDir \"\$INSTDIR\\$lang\\LC_MESSAGES\""
    echo "  RMDir \"\$INSTDIR\\$lang\""
  done
  echo '!macroend'
} >"$work/catalogues.nsh"

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$TESK_ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}
find "$stage" -exec touch -d "@$epoch" {} +
rm -f "$zip_file"
# zip writes local time; -X leaves out the owner and the extra time fields.
(cd "$work" && TZ=UTC zip -q -X -D -9 "$zip_file" \
  "$name/tesk.exe" "$name/teskctl.exe" "$name/LICENSE.txt" "$name/README.txt" \
  "${catalogues[@]/#/$name/}")

if ! makensis -WX -V2 -INPUTCHARSET UTF8 -NOCD \
  "-DVERSION=$version" \
  "-DTESK_EXE=$stage/tesk.exe" \
  "-DTESKCTL_EXE=$stage/teskctl.exe" \
  "-DLICENSE_TXT=$stage/LICENSE.txt" \
  "-DREADME_TXT=$stage/README.txt" \
  "-DCATALOGUES_NSH=$work/catalogues.nsh" \
  "-DOUTFILE=$setup_file" \
  "$TESK_ROOT/packaging/windows/tesk.nsi" >"$work/makensis.log" 2>&1; then
  cat "$work/makensis.log" >&2
  echo "package-windows: makensis failed (a warning counts as a failure)" >&2
  rm -f "$setup_file"
  exit 1
fi

printf '%s\n' "$zip_file" "$setup_file"
