#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows delivery as an administrator meets it. scripts/package-windows.sh
# packs the two programs into a zip and an installer; the installer and its
# uninstaller then run silently under Wine, in a prefix of this test's own,
# for a table of installations (switches, install folder, the system PATH
# they find, netsh refusing a rule), and every file, shortcut, registry
# value, PATH entry and firewall command they leave is checked.
#
#   windows_test.sh [TESK_EXE TESKCTL_EXE]
#
# Packs the two programs given when both exist (scripts/build-windows.sh
# builds them into build/windows/), and otherwise two placeholder programs
# built here (windows/placeholder.cpp). Neither is ever started, and the
# whole test runs in a network namespace of its own, so that nothing it
# runs could reach a real network.
#
# Wine's netsh does nothing and answers every command, a wrong one too,
# with success, so no firewall rule can be read back under Wine. The
# prefix's netsh.exe is replaced by a recorder (windows/netsh_recorder.cpp):
# what this proves is the exact commands the installer and the uninstaller
# run, not what Windows Firewall makes of them.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${TESK_WINDOWS_TEST_NETNS:-}" ]; then
  export TESK_WINDOWS_TEST_NETNS=1
  for namespace in "unshare -n" "unshare -rn"; do
    read -r -a command <<<"$namespace"
    if "${command[@]}" true 2>/dev/null; then
      exec "${command[@]}" bash "$here/windows_test.sh" "$@"
    fi
  done
  echo "SKIP: no network namespace of its own (unshare -n needs root or user namespaces)" >&2
  exit 77
fi

# shellcheck source=tests/packaging/common.sh
source "$here/common.sh"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
mingw=x86_64-w64-mingw32-g++-posix
for tool in "$wine" "$wineserver" "$(command -v makensis)" "$(command -v "$mingw")" \
  "$(command -v unzip)" "$(command -v python3)" "$(command -v msgfmt)"; do
  if [ ! -x "$tool" ]; then
    echo "FAIL a tool is missing (wine64, makensis, $mingw, unzip, python3, msgfmt): install scripts/deps.sh's packages" >&2
    exit 1
  fi
done

export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all
# No .NET or browser engine to offer, no menu entries in this test's HOME,
# and the recorder in place of Wine's own netsh.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;netsh.exe=n"
export NETSH_RECORD='C:\netsh-calls.txt'
unset DISPLAY WAYLAND_DISPLAY NETSH_FAIL
mkdir -p "$HOME"
calls=$WINEPREFIX/drive_c/netsh-calls.txt

# Every Wine run is bounded; the uninstaller goes on in a copy of itself
# after the program started has ended, so a step is over only when the
# prefix's server has nothing left to run.
wine_run() { timeout 120 "$wine" "$@"; }
wine_settle() { timeout 60 "$wineserver" -w; }
end_wine() {
  if [ -d "$WINEPREFIX" ]; then
    wine_settle 2>/dev/null || timeout 30 "$wineserver" -k 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap end_wine EXIT

# ---------------------------------------------------------------- programs

mingw_build() {
  local out=$1
  shift
  "$mingw" -std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror -static -s -o "$out" "$@" \
    >"$scratch/mingw.log" 2>&1 || {
    cat "$scratch/mingw.log" >&2
    return 1
  }
}

programs=$scratch/programs
mkdir -p "$programs"
if [ $# -eq 2 ] && [ -f "$1" ] && [ -f "$2" ]; then
  tesk_exe=$1
  teskctl_exe=$2
  placeholders=0
  echo "Packing $tesk_exe and $teskctl_exe"
else
  echo "Packing two placeholder programs: no ${1:-TESK_EXE} and ${2:-TESKCTL_EXE} yet"
  tesk_exe=$programs/tesk.exe
  teskctl_exe=$programs/teskctl.exe
  placeholders=1
  for program in tesk teskctl; do
    mingw_build "$programs/$program.exe" "-DPLACEHOLDER_NAME=\"$program\"" \
      "$here/windows/placeholder.cpp" || {
      echo "FAIL building the placeholder $program.exe" >&2
      exit 1
    }
  done
fi
mingw_build "$programs/netsh.exe" -municode "$here/windows/netsh_recorder.cpp" || {
  echo "FAIL building the netsh recorder" >&2
  exit 1
}

# ---------------------------------------------------------------- the zip

package_name=tesk-$TESK_VERSION-win64
# 2026-01-01 00:00:00 UTC: the packages' times, whatever the tree's commits.
export SOURCE_DATE_EPOCH=1767225600
zip_stamp=20260101.000000

# package OUT_DIR TESK_EXE TESKCTL_EXE: runs the packing script; its
# standard output and error in OUT_DIR.out and OUT_DIR.err.
package() {
  bash "$TESK_SOURCE_DIR/scripts/package-windows.sh" "$2" "$3" "$1" >"$1.out" 2>"$1.err"
}

out=$scratch/out
if ! package "$out" "$tesk_exe" "$teskctl_exe"; then
  cat "$out.err" >&2
  echo "FAIL scripts/package-windows.sh" >&2
  exit 1
fi
zip=$out/$package_name.zip
setup=$out/$package_name-setup.exe

prints_what_it_made() {
  local ok=0
  equals "standard output" "$(cat "$out.out")" "$(printf '%s\n%s' "$zip" "$setup")" || ok=1
  equals "OUT_DIR" "$(ls -A "$out" | tr '\n' ' ')" "$package_name-setup.exe $package_name.zip " || ok=1
  return $ok
}
check "the zip and the installer are made, named for the version, and nothing else" \
  prints_what_it_made

# makensis runs with -WX: any warning of it fails the packing above.
says_nothing_on_success() {
  [ ! -s "$out.err" ] && return 0
  echo "  standard error:" >&2
  sed 's/^/    /' "$out.err" >&2
  return 1
}
check "packing warns of nothing" says_nothing_on_success

# The window's catalogues, one a language of po/LINGUAS, where the toolkit
# looks for them on Windows: LANG/LC_MESSAGES/tesk.mo beside the program.
mapfile -t languages < <(grep -v '^#' "$TESK_SOURCE_DIR/po/LINGUAS" | grep -v '^[[:space:]]*$')
catalogues=()
for lang in "${languages[@]}"; do catalogues+=("$lang/LC_MESSAGES/tesk.mo"); done
if [ ${#catalogues[@]} -eq 0 ]; then
  echo "FAIL po/LINGUAS names no language" >&2
  exit 1
fi

zip_holds_exactly_its_files() {
  equals "zip entries" "$(unzip -Z1 "$zip" | tr '\n' ' ')" \
    "$package_name/tesk.exe $package_name/teskctl.exe $package_name/LICENSE.txt $package_name/README.txt $(printf "$package_name/%s " "${catalogues[@]}")"
}
check "the zip holds one folder with the two programs, the licence, the README and the catalogues" \
  zip_holds_exactly_its_files

unzipped=$scratch/unzipped
unzip -q "$zip" -d "$unzipped"
packed=$unzipped/$package_name

crlf_of() { sed 's/$/\r/' "$1"; }

zip_files_are_what_was_given() {
  local ok=0
  cmp -s "$packed/tesk.exe" "$tesk_exe" || { echo "  tesk.exe differs from $tesk_exe" >&2; ok=1; }
  cmp -s "$packed/teskctl.exe" "$teskctl_exe" || {
    echo "  teskctl.exe differs from $teskctl_exe" >&2
    ok=1
  }
  cmp -s "$packed/LICENSE.txt" <(crlf_of "$TESK_SOURCE_DIR/LICENSE") || {
    echo "  LICENSE.txt is not LICENSE with CRLF line ends" >&2
    ok=1
  }
  return $ok
}
check "the zip's programs are those given, byte for byte, and its licence the project's" \
  zip_files_are_what_was_given

# Each catalogue is its language's po/LANG.po as msgfmt compiles it.
zip_catalogues_are_the_languages() {
  local ok=0 lang
  for lang in "${languages[@]}"; do
    cmp -s "$packed/$lang/LC_MESSAGES/tesk.mo" \
      <(msgfmt --output-file=- "$TESK_SOURCE_DIR/po/$lang.po") || {
      echo "  $lang/LC_MESSAGES/tesk.mo is not po/$lang.po compiled" >&2
      ok=1
    }
  done
  return $ok
}
check "the zip's catalogues are the languages of po/, compiled" zip_catalogues_are_the_languages

readme_is_for_windows_and_this_version() {
  local ok=0 lines crlf_lines
  lines=$(wc -l <"$packed/README.txt")
  crlf_lines=$(grep -c $'\r$' "$packed/README.txt")
  equals "README.txt lines ending in CRLF" "$crlf_lines" "$lines" || ok=1
  head -n 1 "$packed/README.txt" | grep -qF "Tesk $TESK_VERSION for 64-bit Windows" || {
    echo "  README.txt's first line does not name version $TESK_VERSION" >&2
    ok=1
  }
  if grep -n '@[A-Z_]*@' "$packed/README.txt" >&2; then
    echo "  README.txt has a value left unfilled" >&2
    ok=1
  fi
  return $ok
}
check "README.txt names the version and has Windows line ends" readme_is_for_windows_and_this_version

zip_times_are_the_epochs() {
  local stamps
  stamps=$(TZ=UTC unzip -Z -T "$zip" | awk '$1 ~ /^-/ { print $7 }' | sort -u)
  equals "entry times" "$stamps" "$zip_stamp"
}
check "the zip's times are SOURCE_DATE_EPOCH's" zip_times_are_the_epochs

zip_is_reproducible() {
  local again=$scratch/again
  package "$again" "$tesk_exe" "$teskctl_exe" || {
    cat "$again.err" >&2
    return 1
  }
  cmp "$again/$package_name.zip" "$zip" >&2
}
check "packing the same programs again gives the same zip, byte for byte" zip_is_reproducible

# A wrong file given as a program: refused before anything is written.
bad=$scratch/bad
mkdir -p "$bad"
cp /bin/true "$bad/linux-program"
printf 'MZ but nothing more' >"$bad/mz-text"
cp "$tesk_exe" "$bad/x86-program.exe"
pe_offset=$(od -An -t u4 -j 60 -N 4 "$bad/x86-program.exe" | tr -d ' ')
printf '\x4c\x01' | dd of="$bad/x86-program.exe" bs=1 seek=$((pe_offset + 4)) conv=notrunc \
  status=none

refuses() {
  local which=$1 file=$2 dir=$scratch/refused-$RANDOM status=0
  if [ "$which" = tesk ]; then
    package "$dir" "$file" "$teskctl_exe" || status=$?
  else
    package "$dir" "$tesk_exe" "$file" || status=$?
  fi
  local ok=0
  if [ "$status" -eq 0 ]; then
    echo "  accepted $file" >&2
    ok=1
  fi
  grep -qF "$file" "$dir.err" || {
    echo "  the message does not name $file: $(cat "$dir.err")" >&2
    ok=1
  }
  if [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
    echo "  wrote: $(ls -A "$dir")" >&2
    ok=1
  fi
  return $ok
}
while IFS='|' read -r case which file; do
  check "packing refuses $case" refuses "$which" "$file"
done <<EOF
a program that is not there as tesk.exe|tesk|$bad/no-such.exe
a Linux program as tesk.exe|tesk|$bad/linux-program
a file that only starts like one as tesk.exe|tesk|$bad/mz-text
a 32-bit Windows program as tesk.exe|tesk|$bad/x86-program.exe
a 32-bit Windows program as teskctl.exe|teskctl|$bad/x86-program.exe
EOF

# ---------------------------------------------------------------- under Wine

if ! wine_run wineboot -i >"$scratch/wineboot.log" 2>&1 || ! wine_settle; then
  cat "$scratch/wineboot.log" >&2
  echo "FAIL the Wine prefix could not be made" >&2
  exit 1
fi
system32=$WINEPREFIX/drive_c/windows/system32
if [ ! -f "$system32/netsh.exe" ]; then
  echo "FAIL the Wine prefix has no netsh.exe to stand in for" >&2
  exit 1
fi
cp "$programs/netsh.exe" "$system32/netsh.exe"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesk'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
default_folder='C:\Program Files\Tesk'
publisher=$(sed -n 's/^Copyright (c) [0-9]* //p' "$TESK_SOURCE_DIR/LICENSE")

# unix_path WINDOWS_PATH: where a C: path of the prefix is on this system.
unix_path() {
  local rest=${1#[Cc]:\\}
  printf '%s/drive_c/%s' "$WINEPREFIX" "${rest//\\//}"
}

# wine_reg ARGS...: what Wine's reg prints for ARGS. A Wine start that
# prints nothing of reg's own (a key's listing or a "reg: " line) is this
# test's machinery failing, not the installer: it is tried again, twice
# at most, and then told with what Wine printed, status 2.
wine_reg() {
  local attempt out
  for attempt in 1 2 3; do
    out=$(wine_run reg "$@" 2>"$scratch/reg.err" | tr -d '\r')
    if printf '%s\n' "$out" | grep -q '^HKEY_\|^reg: '; then
      printf '%s\n' "$out"
      return 0
    fi
    {
      echo "  reg $*: no answer of reg's, try $attempt of 3"
      printf '%s\n' "$out" | sed 's/^/    out: /'
      tr -d '\r' <"$scratch/reg.err" | sed 's/^/    err: /'
    } >&2
  done
  return 2
}

# reg_listing KEY [VIEW]: the values of a registry key in the 64-bit view
# (or VIEW, 32 or 64), "NAME<tab>TYPE<tab>VALUE" a line. Status 1 when reg
# says there is no such key, 2 when Wine gave no answer.
reg_listing() {
  local listing
  listing=$(wine_reg query "$1" "/reg:${2:-64}") || return 2
  if printf '%s\n' "$listing" | grep -q '^reg: Unable to find the specified registry key$'; then
    return 1
  fi
  printf '%s\n' "$listing" | sed -n 's/^    \([^ ].*[^ ]\|[^ ]\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p'
}

# listed_value NAME: "TYPE<tab>VALUE" of the value NAME in the listing
# reg_listing gave, read from standard input, found as Windows finds it,
# whatever its case; fails when there is none.
listed_value() {
  awk -F '\t' -v name="$1" 'tolower($1) == tolower(name) { print $2 "\t" $3; found = 1 }
    END { exit !found }'
}

# key_is_missing KEY VIEW TOLD: reg says KEY is not in VIEW; when it is
# there, TOLD says so.
key_is_missing() {
  local status=0
  reg_listing "$1" "$2" >/dev/null || status=$?
  [ $status = 0 ] && echo "  $3" >&2
  [ $status = 1 ]
}

# reg_value KEY NAME [VIEW]: "TYPE<tab>VALUE" of one value; status 1 when
# there is none, and 2 when Wine gave no answer.
reg_value() {
  local listing
  listing=$(reg_listing "$1" "${3:-64}") || return $?
  printf '%s\n' "$listing" | listed_value "$2"
}

set_system_path() {
  wine_reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$1" /f |
    grep -q '^reg: The operation completed successfully$'
}

# The prefix's files, but for its temporary folders (where the uninstaller
# runs its copy) and the recorder's file.
prefix_files() {
  (cd "$WINEPREFIX/drive_c" && find . \( -ipath './windows/temp' -o -ipath './users/*/temp' \) \
    -prune -o -print | grep -v '^./netsh-calls.txt$' | LC_ALL=C sort)
}

# The commands an installation into FOLDER runs, with FIREWALL 1 when it
# adds the rules; and those of the uninstaller.
netsh_line() {
  local IFS=$'\t'
  printf '%s\nprogram\t%s\n' "$*" 'C:\windows\system32\netsh.exe'
}
# The rules' names, by program.
declare -A rule_of=([tesk]="Tesk (UDP 11110 in)" [teskctl]="teskctl (UDP 11110 in)")
expected_install_calls() {
  local folder=$1 firewall=$2 rule program
  [ "$firewall" = 1 ] || return 0
  for program in tesk teskctl; do
    rule=${rule_of[$program]}
    netsh_line advfirewall firewall delete rule "name=$rule"
    netsh_line advfirewall firewall add rule "name=$rule" dir=in action=allow \
      "program=$folder\\$program.exe" enable=yes profile=any protocol=UDP localport=11110
  done
}
expected_uninstall_calls() {
  local program
  for program in tesk teskctl; do
    netsh_line advfirewall firewall delete rule "name=${rule_of[$program]}"
  done
}

calls_are() {
  local expected=$1
  equals "netsh calls" "$(cat "$calls" 2>/dev/null)" "$expected"
}

installed_files_are_the_zips() {
  local dir=$1 ok=0 f
  equals "files in the install folder" "$(files_under "$dir" | tr '\n' ' ')" \
    "$(printf '%s\n' LICENSE.txt README.txt tesk.exe teskctl.exe uninstall.exe "${catalogues[@]}" |
      LC_ALL=C sort | tr '\n' ' ')" || ok=1
  for f in tesk.exe teskctl.exe LICENSE.txt README.txt "${catalogues[@]}"; do
    cmp -s "$dir/$f" "$packed/$f" || {
      echo "  $f differs from the zip's" >&2
      ok=1
    }
  done
  return $ok
}

nothing_was_started() {
  local dir=$1 started
  started=$(find "$dir" -name '*.started' -printf '%f ')
  equals "programs started by the installer" "$started" ""
}

shortcut_opens_tesk() {
  local folder=$1 fields
  fields=$(python3 "$here/windows/read_lnk.py" "$start_menu/Tesk.lnk") || return 1
  local ok=0
  equals "shortcut" "$fields" "$(printf '%s\n' \
    "target=$folder\\tesk.exe" \
    "description=Configure the clock units on this network" \
    "working_dir=$folder" \
    "arguments=" \
    "icon_location=$folder\\tesk.exe")" || ok=1
  return $ok
}

apps_entry_is_right() {
  local folder=$1 ok=0 value
  local -A expected=(
    [DisplayName]=$'REG_SZ\tTesk'
    [DisplayVersion]=$'REG_SZ\t'"$TESK_VERSION"
    [Publisher]=$'REG_SZ\t'"$publisher"
    [InstallLocation]=$'REG_SZ\t'"$folder"
    [DisplayIcon]=$'REG_SZ\t'"$folder\\tesk.exe,0"
    [UninstallString]=$'REG_SZ\t'"\"$folder\\uninstall.exe\""
    [QuietUninstallString]=$'REG_SZ\t'"\"$folder\\uninstall.exe\" /S"
    [NoModify]=$'REG_DWORD\t0x1'
    [NoRepair]=$'REG_DWORD\t0x1'
  )
  local listing key
  listing=$(reg_listing "$uninstall_key") || {
    echo "  there is no entry" >&2
    return 1
  }
  for key in "${!expected[@]}"; do
    value=$(printf '%s\n' "$listing" | listed_value "$key") || value="(none)"
    equals "$key" "$value" "${expected[$key]}" || ok=1
  done
  value=$(printf '%s\n' "$listing" | listed_value EstimatedSize) || value="(none)"
  if ! [[ $value =~ ^REG_DWORD$'\t'0x[0-9a-f]+$ ]] || [ $((${value#*$'\t'})) -eq 0 ]; then
    echo "  EstimatedSize: '$value'" >&2
    ok=1
  fi
  key_is_missing "$uninstall_key" 32 "the entry is in the 32-bit view of the registry too" || ok=1
  return $ok
}

path_is() {
  local expected=$1 value
  value=$(reg_value "$environment_key" Path) || value="(none)"
  equals "system PATH" "$value" $'REG_EXPAND_SZ\t'"$expected"
}

path_entry_recorded_iff_added() {
  local before=$1 after=$2 recorded=""
  recorded=$(reg_value "$uninstall_key" PathEntryAdded) || {
    [ $? = 1 ] || return 1
    recorded=""
  }
  if [ "$before" = "$after" ]; then
    equals "PathEntryAdded" "$recorded" ""
  else
    equals "PathEntryAdded" "$recorded" $'REG_DWORD\t0x1'
  fi
}

all_gone() {
  local dir=$1 ok=0
  if [ -e "$dir" ]; then
    echo "  left in the install folder: $(files_under "$dir" | tr '\n' ' ')" >&2
    ok=1
  fi
  if [ -e "$start_menu/Tesk.lnk" ]; then
    echo "  the Start-menu shortcut is left" >&2
    ok=1
  fi
  key_is_missing "$uninstall_key" 64 "the Apps & features entry is left" || ok=1
  return $ok
}

prefix_as_before() {
  local before=$1
  diff <(printf '%s\n' "$before") <(prefix_files) >&2
}

# installation NAME STATUS SWITCHES FAIL FOLDER PATH_BEFORE PATH_INSTALLED PATH_AFTER
# Installs with SWITCHES (space-separated; FOLDER other than the default is
# given with /D=), netsh failing every "FAIL" command when FAIL is given,
# on a machine whose system PATH is PATH_BEFORE; wants exit status STATUS
# and PATH_INSTALLED; then uninstalls as Apps & features does, silently,
# and wants PATH_AFTER and nothing else of the installation left.
installation() {
  local case=$1 status=$2 switches=$3 fail=$4 folder=$5
  local path_before=$6 path_installed=$7 path_after=$8
  local -a args=(/S) extra=()
  [ -n "$switches" ] && read -r -a extra <<<"$switches" && args+=("${extra[@]}")
  [ "$folder" != "$default_folder" ] && args+=("/D=$folder")
  local firewall=1
  [[ " $switches " == *" /NOFIREWALL "* ]] && firewall=0
  local dir
  dir=$(unix_path "$folder")

  if ! set_system_path "$path_before"; then
    check "$case: the system PATH is set for the case" false
    return
  fi
  local before
  before=$(prefix_files)
  rm -f "$calls"
  local got=0
  if [ -n "$fail" ]; then
    NETSH_FAIL=$fail wine_run "$setup" "${args[@]}" >"$scratch/setup.log" 2>&1 || got=$?
  else
    wine_run "$setup" "${args[@]}" >"$scratch/setup.log" 2>&1 || got=$?
  fi
  wine_settle

  check "$case: the installer's exit status" equals "exit status" "$got" "$status"
  check "$case: the install folder holds the zip's files and the uninstaller" \
    installed_files_are_the_zips "$dir"
  if [ "$placeholders" = 1 ]; then
    check "$case: the installer starts neither program" nothing_was_started "$dir"
  fi
  check "$case: the Start-menu entry opens tesk.exe" shortcut_opens_tesk "$folder"
  check "$case: Apps & features lists it, in the 64-bit registry" apps_entry_is_right "$folder"
  check "$case: the system PATH after installing" path_is "$path_installed"
  check "$case: the installer records a PATH entry only when it added one" \
    path_entry_recorded_iff_added "$path_before" "$path_installed"
  check "$case: the firewall commands the installer ran" \
    calls_are "$(expected_install_calls "$folder" "$firewall")"
  [ "$case" = "defaults" ] && cp "$calls" "$scratch/default-calls.txt"

  local quiet command=()
  quiet=$(reg_value "$uninstall_key" QuietUninstallString) || quiet=""
  quiet=${quiet#*$'\t'}
  rm -f "$calls"
  if [[ $quiet =~ ^\"([^\"]+)\"\ (.*)$ ]]; then
    read -r -a command <<<"${BASH_REMATCH[2]}"
    NETSH_FAIL=$fail wine_run "${BASH_REMATCH[1]}" "${command[@]}" >"$scratch/uninstall.log" 2>&1
    wine_settle
  else
    check "$case: Apps & features has a quiet uninstall command" false
  fi
  check "$case: uninstalling leaves no file, shortcut or entry of it" all_gone "$dir"
  check "$case: the system PATH after uninstalling" path_is "$path_after"
  check "$case: the uninstaller deletes exactly the two rules, by name" \
    calls_are "$(expected_uninstall_calls)"
  check "$case: the prefix's files are as before the installation" prefix_as_before "$before"
}

wine_path=$(reg_value "$environment_key" Path) || wine_path=""
wine_path=${wine_path#*$'\t'}
lookalikes='%SystemRoot%\system32;C:\Program Files\Tesk2;C:\Program Files\Tesk\bin;"C:\Program Files\Teskctl";D:\tools'
trailing='%SystemRoot%\system32;D:\tools;'
named='%SystemRoot%\system32;c:\program files\tesk\;D:\tools'
named_quoted='%SystemRoot%\system32;"C:\Program Files\Tesk";D:\tools'
# path_of_length N: a PATH of N characters that names no install folder.
path_of_length() {
  local path='%SystemRoot%\system32;D:\'
  while [ ${#path} -lt "$1" ]; do path+=x; done
  printf '%s' "$path"
}
# NSIS's strings hold 1023 characters: the longest PATH it may write.
at_limit=$(path_of_length $((1023 - 1 - ${#default_folder})))
past_limit=$(path_of_length $((1023 - ${#default_folder})))
too_long=$(path_of_length 1100)
# An administrator's own folder for tools, there before Tesk and after it.
other='C:\Tools\Tesk'
mkdir -p "$(unix_path 'C:\Tools')"
df=$default_folder

while IFS='|' read -r case status switches fail folder before installed after; do
  installation "$case" "$status" "$switches" "$fail" "$folder" "$before" "$installed" "$after"
done <<EOF
defaults|0|||$df|$wine_path|$wine_path|$wine_path
on the PATH|0|/ADDTOPATH||$df|$wine_path|$wine_path;$df|$wine_path
on a PATH with folders named alike|0|/ADDTOPATH||$df|$lookalikes|$lookalikes;$df|$lookalikes
on a PATH ending in a separator|0|/ADDTOPATH||$df|$trailing|$trailing$df|${trailing%;}
on a PATH naming the folder already|0|/ADDTOPATH||$df|$named|$named|$named
on a PATH naming the folder in quotes|0|/ADDTOPATH||$df|$named_quoted|$named_quoted|$named_quoted
on a PATH reaching the limit|0|/ADDTOPATH||$df|$at_limit|$at_limit;$df|$at_limit
on a PATH one past the limit|3|/ADDTOPATH||$df|$past_limit|$past_limit|$past_limit
on a PATH longer than the installer reads|3|/ADDTOPATH||$df|$too_long|$too_long|$too_long
in another folder, on the PATH, no firewall|0|/ADDTOPATH /NOFIREWALL||$other|$wine_path|$wine_path;$other|$wine_path
with netsh refusing the rules|3||add|$df|$wine_path|$wine_path|$wine_path
EOF

# The README's commands for adding the rules by hand are the installer's.
# windows_words: the words of a Windows command line, quotes taken out.
windows_words() {
  python3 -c '
import sys
for line in sys.stdin:
    words, word, quoted, started = [], "", False, False
    for c in line.rstrip("\r\n").strip():
        if c == "\"":
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                words.append(word)
            word, started = "", False
        else:
            word, started = word + c, True
    if started:
        words.append(word)
    print("\t".join(words))'
}
readme_commands_are_the_installers() {
  local file=$1 from_readme installed
  from_readme=$(grep -o 'netsh advfirewall firewall add rule .*' "$file" | tr -d '`\r' |
    windows_words | cut -f2-)
  installed=$(grep $'\tadd\t' "$scratch/default-calls.txt")
  equals "$(basename "$file")'s netsh commands" "$from_readme" "$installed"
}
check "README.txt adds by hand the rules the installer adds" \
  readme_commands_are_the_installers "$packed/README.txt"
check "README.md adds by hand the rules the installer adds" \
  readme_commands_are_the_installers "$TESK_SOURCE_DIR/README.md"

finish
