#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds tesk.exe and teskctl.exe for 64-bit Windows into build/windows/,
# statically linked, from Debian 12's own packages:
#   scripts/build-windows.sh [--toolkit-only] [--tests]
# The toolkit is built once from Debian's source package of it, at the
# version pinned below, as a static MSW library under build/wx-msw/ (keyed by
# that version and the configure flags, so that a change of either builds it
# afresh and nothing else does). Each such build is kept outside the clone
# too, in ${XDG_CACHE_HOME:-$HOME/.cache}/tesk/wx-msw, where a later clone on
# the same machine takes it instead of building it again; TESK_WX_MSW_CACHE
# names another folder for it, and TESK_WX_MSW_CACHE= (set, empty) keeps
# none. Entries are written whole or not at all (scripts/toolkit-cache.sh).
# --tests builds the window-free test suites for Windows as well.
# Ends with the packaging step when scripts/package-windows.sh exists.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/toolkit-cache.sh"
tesk_install_deps "${TESK_WINDOWS_PACKAGES[@]}"

toolkit_only=0
with_tests=OFF
for arg in "$@"; do
  case $arg in
    --toolkit-only) toolkit_only=1 ;;
    --tests) with_tests=ON ;;
    *)
      echo "build-windows.sh: unknown argument $arg" >&2
      exit 2
      ;;
  esac
done

host=x86_64-w64-mingw32
wx_version=3.2.2+dfsg-2
wx_package=wxwidgets3.2
# The Debian source leaves out the toolkit's bundled image, compression and
# XML libraries, so the parts that need them are left out too. So is every
# library and large feature that neither the window, teskctl nor the Windows
# test programs use: they link only the core and base libraries, and the
# network code is the project's own, so the toolkit's sockets, protocols and
# web requests (its net library) go too. Building them was most of the
# toolkit's cost; before a control or class from this list is used, take
# its flag out (the key changes, so the toolkit is built afresh).
wx_flags=(
  "--host=$host" --disable-shared --disable-sys-libs
  --without-libpng --without-libjpeg --without-libtiff --without-zlib --without-expat
  --disable-svg --disable-xrc --disable-richtext --disable-stc --disable-webview
  --disable-mediactrl --disable-debug_flag
  --disable-aui --disable-propgrid --disable-ribbon --disable-html --disable-htmlhelp
  --without-opengl --disable-debugreport
  --disable-sockets --disable-protocols --disable-url --disable-fs_inet --disable-webrequest
  --disable-grid --disable-dataviewctrl --disable-treelist --disable-calendar
  --disable-datepick --disable-timepick --disable-wizarddlg --disable-help
  --disable-mshtmlhelp --disable-docview --disable-mdi --disable-mdidoc
  --disable-printarch --disable-postscript --disable-joystick --disable-sound
  --disable-searchctrl --disable-filectrl --disable-filepicker --disable-dirpicker
  --disable-fontpicker --disable-colourpicker --disable-hyperlink --disable-collpane
  --disable-editablebox --disable-rearrangectrl --disable-addremovectrl
  --disable-animatectrl --disable-bannerwindow --disable-commandlinkbutton --disable-infobar
  --disable-notifmsg --disable-taskbaricon --disable-prefseditor --disable-richmsgdlg
  --disable-richtooltip --disable-tipdlg --disable-tipwindow --disable-splash
  --disable-treebook --disable-toolbook --disable-listbook --disable-choicebook
  --disable-aboutdlg --disable-creddlg --disable-finddlg --disable-numberdlg
  --disable-odcombobox --disable-bmpcombobox --disable-graphics-d2d --disable-miniframe
  --disable-sash --disable-fswatcher --disable-secretstore --disable-dialupman
  --disable-spellcheck
)
wx_jobs=${TESK_WX_JOBS:-8}
jobs=${TESK_JOBS:-6}

build=$TESK_ROOT/build
key=$(printf '%s\n' "$wx_version" "${wx_flags[@]}" "$(${host}-g++-posix -dumpversion)" |
  sha256sum | cut -c1-16)
wx_prefix=$build/wx-msw/$key

# A Debian source package, fetched through a sources list of our own so
# that the system's apt configuration is neither read nor changed, and
# unpacked with Debian's patches into DIR/src/NAME:
#   fetch_debian_source PACKAGE VERSION DIR NAME
fetch_debian_source() {
  local package=$1 version=$2 dir=$3 name=$4 suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$dir/lists/partial" "$dir/src"
  echo "deb-src http://deb.debian.org/debian $suite main" >"$dir/sources.list"
  local apt_options=(
    -o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$dir/lists" -o Debug::NoLocking=1
    -o Dir::Cache::srcpkgcache= -o Dir::Cache::pkgcache=
  )
  [ -f "$dir/lists/.fetched" ] || { apt-get "${apt_options[@]}" update -qq && touch "$dir/lists/.fetched"; }
  (cd "$dir/src" && apt-get -qq "${apt_options[@]}" source --download-only "$package=$version")
  (cd "$dir/src" && dpkg-source -x --no-check "${package}_${version#*:}.dsc" "$name" >/dev/null)
}

build_toolkit_once() {
  echo "== Toolkit for Windows: building $wx_package $wx_version (once)"
  build_toolkit
}

build_toolkit() {
  local work=$build/wx-msw/work-$key
  rm -rf "$work"
  mkdir -p "$work"
  fetch_debian_source "$wx_package" "$wx_version" "$work" wx
  mkdir -p "$work/obj"
  local started wall
  started=$(date +%s)
  (
    cd "$work/obj"
    CXXFLAGS="-O2" CFLAGS="-O2" "$work/src/wx/configure" "${wx_flags[@]}" \
      CC=${host}-gcc-posix CXX=${host}-g++-posix --prefix="$wx_prefix.part" >configure.log
    # The CPU time of make and every compiler it starts, for docs/windows.md.
    /usr/bin/time -f '%e %U %S' -o "$work/time" make -j"$wx_jobs" >make.log 2>&1 ||
      { tail -40 make.log >&2; exit 1; }
    make install >install.log
  )
  # make install links wx-config to where it installed it, by its whole
  # path; relative, the link survives the rename below and a copy.
  local config
  config=$(basename "$(readlink "$wx_prefix.part/bin/wx-config")")
  ln -sfn "../lib/wx/config/$config" "$wx_prefix.part/bin/wx-config"
  wall=$(($(date +%s) - started))
  read -r _ user system <"$work/time"
  echo "toolkit build: ${wall} s wall, $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.0f", u + s }') s CPU, load: $(uptime)" |
    tee "$wx_prefix.part/build-time.txt"
  mv "$wx_prefix.part" "$wx_prefix"
  rm -rf "$work"
}

mkdir -p "$build/wx-msw"
tesk_kept_toolkit "$wx_prefix" "$(tesk_toolkit_cache_dir)" build_toolkit_once
[ "$toolkit_only" = 0 ] || exit 0

# The header-only libraries teskctl uses, from the distribution, in a folder
# of their own: the system's include folder holds the host's C library.
# Debian's cpp-httplib header leaves its body to a shared library built for
# Linux; its source package's header is the whole library, at the version
# the Linux build uses.
headers=$build/windows-headers
httplib_version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev)
if [ "$(cat "$headers/httplib.version" 2>/dev/null)" != "$httplib_version" ]; then
  rm -rf "$headers"
  mkdir -p "$headers"
  fetch_debian_source cpp-httplib "$httplib_version" "$build/windows-headers.work" httplib
  cp "$build/windows-headers.work/src/httplib/httplib.h" "$headers/httplib.h"
  rm -rf "$build/windows-headers.work"
  echo "$httplib_version" >"$headers/httplib.version"
fi
ln -sfn /usr/include/CLI "$headers/CLI"
ln -sfn /usr/include/nlohmann "$headers/nlohmann"

out=$build/windows
cross=$build/windows-cmake
if [ ! -f "$cross/CMakeCache.txt" ]; then
  cmake -S "$TESK_ROOT" -B "$cross" \
    -DCMAKE_TOOLCHAIN_FILE="$TESK_ROOT/cmake/mingw64-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTESK_WERROR=ON -DTESK_TOOLS=OFF -DTESK_TESTS="$with_tests" \
    -DTESK_WINDOWS_HEADERS="$headers" \
    -DTESK_WX_CONFIG="sh;$wx_prefix/bin/wx-config;--prefix=$wx_prefix;--static=yes"
else
  cmake "$cross" -DTESK_TESTS="$with_tests" >/dev/null
fi
cmake --build "$cross" -j "$jobs"
mkdir -p "$out"
cp "$cross/tesk.exe" "$cross/ctl/teskctl.exe" "$out/"
${host}-strip "$out/tesk.exe" "$out/teskctl.exe"
# The window's message catalogues, compiled by the cross build from po/ as
# the Linux build compiles them, go beside the program: on Windows the
# toolkit looks for LANG/LC_MESSAGES/tesk.mo in the program's own folder.
while read -r lang; do
  [[ -z $lang || $lang == \#* ]] && continue
  mkdir -p "$out/$lang/LC_MESSAGES"
  cp "$cross/$lang/LC_MESSAGES/tesk.mo" "$out/$lang/LC_MESSAGES/tesk.mo"
done <"$TESK_ROOT/po/LINGUAS"

# Nothing but the system's own DLLs may be imported: a program that needs
# a DLL of the compiler or the toolkit beside it does not start on a
# machine without them.
system_dlls='^(kernel32|user32|gdi32|comdlg32|comctl32|advapi32|shell32|shlwapi|ole32|oleaut32|uuid|uxtheme|version|winmm|winspool\.drv|ws2_32|iphlpapi|crypt32|cryptui|imm32|oleacc|rpcrt4|msvcrt|msimg32|gdiplus|dwmapi)(\.dll)?$'
for exe in "$out/tesk.exe" "$out/teskctl.exe"; do
  imports=$(${host}-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
  foreign=$(grep -Ev "$system_dlls" <<<"$imports" || true)
  if [ -n "$foreign" ]; then
    echo "build-windows.sh: $(basename "$exe") imports DLLs that Windows does not have:" >&2
    echo "$foreign" >&2
    exit 1
  fi
done
echo "Built $out/tesk.exe and $out/teskctl.exe (imports: system DLLs only)"

# ---------------------------------------------------------------------------
# Packaging hook: the zip and the installer are made by
# scripts/package-windows.sh, when it is there, from the two programs and
# the output folder: tesk-VERSION-win64.zip and tesk-VERSION-win64-setup.exe.
# ---------------------------------------------------------------------------
if [ -f "$TESK_ROOT/scripts/package-windows.sh" ]; then
  bash "$TESK_ROOT/scripts/package-windows.sh" "$out/tesk.exe" "$out/teskctl.exe" "$out"
fi
