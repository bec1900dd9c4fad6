#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into scratch prefixes, one component at a time, and
# checks the desktop integration as the distribution's validators, the
# desktop's menu and the man reader see it.
#
# Besides the variables of common.sh: TESK_HAS_UNITSIM, 1 when the build has
# the unit simulator.
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

prefix=$scratch/tesk
id=$TESK_APP_ID
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

if ! install_component "$prefix" tesk; then
  echo "FAIL installing the tesk component" >&2
  exit 1
fi

# --- What each component installs ---------------------------------------

# The package is made of this component alone: a file missing here is
# missing from the package, and a stray one is shipped by mistake.
tesk_component_is_complete() {
  local diffs
  diffs=$(diff <(expected_tesk_files) <(files_under "$prefix")) && return 0
  echo "  unexpected (>) or missing (<) files:" >&2
  echo "$diffs" | grep '^[<>]' | sed 's/^/    /' >&2
  return 1
}
check "the tesk component installs exactly the tool's files" tesk_component_is_complete

# An install rule without a component lands in "Unspecified", which no
# package takes.
nothing_is_unspecified() {
  install_component "$scratch/unspecified" Unspecified || return 1
  [ ! -d "$scratch/unspecified" ] && return 0
  local stray
  stray=$(files_under "$scratch/unspecified")
  [ -z "$stray" ] && return 0
  echo "  installed without a component: $stray" >&2
  return 1
}
check "every install rule names its component" nothing_is_unspecified

unitsim_component_holds_the_simulator() {
  install_component "$scratch/unitsim" unitsim || return 1
  local expected=""
  [ "${TESK_HAS_UNITSIM:-0}" = 1 ] && expected="bin/unitsim"
  local got=""
  [ -d "$scratch/unitsim" ] && got=$(files_under "$scratch/unitsim")
  equals "unitsim component" "$got" "$expected"
}
check "the unitsim component holds the simulator and nothing else" \
  unitsim_component_holds_the_simulator

# --- Desktop entry ------------------------------------------------------

desktop_entry_validates() {
  local out
  out=$(desktop-file-validate "$desktop" 2>&1)
  local rc=$?
  [ -n "$out" ] && echo "$out" | sed 's/^/  /' >&2
  # Hints count too: one of them means a second menu entry.
  [ $rc -eq 0 ] && [ -z "$out" ]
}
check "desktop-file-validate passes the desktop entry" desktop_entry_validates

# The desktop finds the program, its icon and its window through these.
desktop_entry_points_at_installed_files() {
  local ok=0 exec icon size
  exec=$(desktop_key "$desktop" Exec)
  exec=${exec%% *}
  if [ ! -x "$prefix/bin/$exec" ]; then
    echo "  Exec names '$exec', which is not an installed program" >&2
    ok=1
  fi
  icon=$(desktop_key "$desktop" Icon)
  equals "Icon" "$icon" "$id" || ok=1
  for size in "${TESK_REQUIRED_ICON_SIZES[@]}" scalable; do
    local dir=$size
    [ "$size" != scalable ] && dir=${size}x${size}
    if ! compgen -G "$prefix/share/icons/hicolor/$dir/apps/$icon.*" >/dev/null; then
      echo "  no hicolor/$dir icon named '$icon'" >&2
      ok=1
    fi
  done
  # On Wayland the window's app id must be the entry's file name; on X11 the
  # entry names the window's class.
  equals "StartupWMClass" "$(desktop_key "$desktop" StartupWMClass)" "$id" || ok=1
  equals "Type" "$(desktop_key "$desktop" Type)" "Application" || ok=1
  return $ok
}
check "the desktop entry names the installed program, icon and window class" \
  desktop_entry_points_at_installed_files

# A German desktop shows the entry in German: each key the entry translates
# has its German value, from the catalogue the window uses.
desktop_entry_speaks_german() {
  local ok=0 key
  for key in GenericName Comment Keywords; do
    local english german
    english=$(desktop_key "$desktop" "$key")
    german=$(desktop_key "$desktop" "${key}[de]")
    if [ -z "$german" ] || [ "$german" = "$english" ]; then
      echo "  ${key}[de] is '$german' beside $key '$english'" >&2
      ok=1
    fi
  done
  equals "Name[de]" "$(desktop_key "$desktop" "Name[de]")" "Tesk" || ok=1
  return $ok
}
check "the desktop entry carries the German name, generic name and comment" \
  desktop_entry_speaks_german

# --- AppStream metainfo ---------------------------------------------------

# Pedantic, and every tag counts: a hint too is something a software
# centre's catalogue builder may act on.
metainfo_validates() {
  local out rc
  out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || grep -Eq '^[A-Z]: ' <<<"$out"; then
    echo "$out" | sed 's/^/  /' >&2
    return 1
  fi
}
check "appstreamcli validate --pedantic --no-net finds nothing in the metainfo" metainfo_validates

# The whole tree: the metainfo's launchable must load as a desktop entry.
installed_tree_validates() {
  local out rc
  out=$(appstreamcli validate-tree --pedantic --no-net "$prefix" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || grep -Eq '^[A-Z]: ' <<<"$out"; then
    echo "$out" | sed 's/^/  /' >&2
    return 1
  fi
}
check "appstreamcli validate-tree --pedantic --no-net finds nothing in the installed tree" \
  installed_tree_validates

xpath() {
  xmllint --xpath "$1" "$metainfo" 2>/dev/null
}

metainfo_matches_the_build() {
  local ok=0
  equals "component type" "$(xpath 'string(/component/@type)')" "desktop-application" || ok=1
  equals "id" "$(xpath 'string(/component/id)')" "$id" || ok=1
  equals "launchable" "$(xpath 'string(/component/launchable[@type="desktop-id"])')" \
    "$id.desktop" || ok=1
  equals "provided binary" "$(xpath 'string(/component/provides/binary)')" \
    "$(desktop_key "$desktop" Exec | cut -d' ' -f1)" || ok=1
  # A new version needs its own release entry, newest first.
  equals "newest release" "$(xpath 'string(/component/releases/release[1]/@version)')" \
    "$TESK_VERSION" || ok=1
  equals "newest release date" "$(xpath 'string(/component/releases/release[1]/@date)')" \
    "$TESK_RELEASE_DATE" || ok=1
  equals "content rating" "$(xpath 'string(/component/content_rating/@type)')" "oars-1.1" || ok=1
  return $ok
}
check "the metainfo's id, launchable, binary and release match the build" \
  metainfo_matches_the_build

# A German software centre shows the German name and summary, and the
# German description of every paragraph and list item.
metainfo_speaks_german() {
  local ok=0 element
  equals "German name" "$(xpath 'string(/component/name[@xml:lang="de"])')" "Tesk" || ok=1
  local summary german
  summary=$(xpath 'string(/component/summary[not(@xml:lang)])')
  german=$(xpath 'string(/component/summary[@xml:lang="de"])')
  if [ -z "$german" ] || [ "$german" = "$summary" ]; then
    echo "  the German summary is '$german' beside '$summary'" >&2
    ok=1
  fi
  for element in p li; do
    equals "German <$element> elements" \
      "$(xpath "count(/component/description//${element}[@xml:lang=\"de\"])")" \
      "$(xpath "count(/component/description//${element}[not(@xml:lang)])")" || ok=1
  done
  return $ok
}
check "the metainfo carries the German name, summary and description" metainfo_speaks_german

# A software centre fetches a screenshot from the web address given, and
# the project has no public host for its pictures: an address would show a
# broken picture, so there is none.
no_screenshot_points_nowhere() {
  local urls
  urls=$(xpath '//screenshots//image/text() | //screenshots//video/text()')
  [ -z "$urls" ] && return 0
  echo "  screenshots on a host that does not exist: $urls" >&2
  return 1
}
check "the metainfo names no screenshot a software centre cannot fetch" \
  no_screenshot_points_nowhere

# The licences a software centre shows, as SPDX names: the project's, and
# one that lets the metadata be copied into a catalogue.
metainfo_names_the_licences() {
  local ok=0 metadata
  equals "project_license" "$(xpath 'string(/component/project_license)')" "MIT" || ok=1
  metadata=$(xpath 'string(/component/metadata_license)')
  case $metadata in
    FSFAP | CC0-1.0) ;;
    *)
      echo "  metadata_license '$metadata' is neither FSFAP nor CC0-1.0" >&2
      ok=1
      ;;
  esac
  return $ok
}
check "the metainfo names the project's and the metadata's licences" metainfo_names_the_licences

# --- Icons ----------------------------------------------------------------

# png_size FILE: "WIDTHxHEIGHT" from the PNG header, empty when it is none.
png_size() {
  local magic
  magic=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  [ "$magic" = 89504e470d0a1a0a ] || return 0
  local w h
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$1")
  echo "${w}x${h}"
}

icons_have_their_sizes() {
  local ok=0 size png
  for size in "${TESK_REQUIRED_ICON_SIZES[@]}"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
      echo "  missing ${size}x${size}" >&2
      ok=1
      continue
    fi
    equals "${size}x${size} icon" "$(png_size "$png")" "${size}x${size}" || ok=1
  done
  return $ok
}
check "every hicolor size is a PNG of that size" icons_have_their_sizes

scalable_icon_is_the_artwork() {
  cmp -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
    "$TESK_SOURCE_DIR/app/resources/tesk.svg" || {
    echo "  the scalable icon is not app/resources/tesk.svg" >&2
    return 1
  }
}
check "the scalable icon is the clock artwork" scalable_icon_is_the_artwork

# --- Man pages ------------------------------------------------------------

# The sections a page has beyond those every page has, by program.
declare -A extra_man_sections=(
  [teskctl]="COMMANDS EXAMPLES"
)

# man_page_renders PROGRAM: its page renders without a warning, with its
# title, the sections every page has and its own, and the version and date
# of the build.
man_page_renders() {
  local program=$1 page=$prefix/share/man/man1/$1.1.gz out err ok=0 want
  local -a sections
  read -r -a sections <<<"${extra_man_sections[$program]:-}"
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err" | col -b)
  err=$(cat "$scratch/man.err")
  if [ -n "$err" ]; then
    echo "  man reported:" >&2
    echo "$err" | sed 's/^/    /' >&2
    ok=1
  fi
  for want in "${program^^}(1)" "NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "EXIT STATUS" \
    "${sections[@]}" "Tesk $TESK_VERSION" "$TESK_RELEASE_DATE"; do
    if ! grep -qF -- "$want" <<<"$out"; then
      echo "  the rendered page $(basename "$page") lacks '$want'" >&2
      ok=1
    fi
  done
  return $ok
}

# man finds each page by name once the prefix is on its path: right
# section, right directory.
man_finds_the_page_by_name() {
  local found
  found=$(man -M "$prefix/share/man" -w 1 "$1" 2>&1)
  equals "man -w $1" "$found" "$prefix/share/man/man1/$1.1.gz"
}

# Every program the component installs has its page.
programs=()
for program in "$prefix"/bin/*; do programs+=("${program##*/}"); done
for program in "${programs[@]}"; do
  check "man -l renders the page of $program without warnings" man_page_renders "$program"
  check "man finds $program(1) under the prefix" man_finds_the_page_by_name "$program"
done

finish
