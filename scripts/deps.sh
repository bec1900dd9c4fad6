#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that building, testing or running Tesk
# needs, and only those that are missing. Sourced by the other scripts.
set -euo pipefail

# Enough to build Tesk, teskctl and the unit simulator and to run Tesk on
# the real LAN (scripts/run.sh --lan).
TESK_BUILD_PACKAGES=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libgtk-3-dev libx11-dev libpango1.0-dev
  librsvg2-bin libglib2.0-dev
  nlohmann-json3-dev libcli11-dev
  gettext
  # The toolkit's own translations, so that its standard buttons and
  # messages follow the window's language.
  wx3.2-i18n
  # teskctl exporter's HTTP server
  libcpp-httplib-dev
)

# The Windows build (scripts/build-windows.sh) and its proof under Wine: the
# cross compiler with POSIX threads (std::thread needs them), the resource
# compiler, the tools that fetch and unpack the toolkit's Debian source, and
# Wine to run the tests of the Windows build.
TESK_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  dpkg-dev xz-utils time
  wine64
  xvfb xauth imagemagick
  nlohmann-json3-dev libcli11-dev libcpp-httplib-dev
)

# Everything: the build, the tests, the demo, the package and the benchmarks.
TESK_PACKAGES=(
  "${TESK_BUILD_PACKAGES[@]}"
  libgtest-dev
  xvfb xauth
  clang libclang-rt-14-dev
  jq
  iproute2 ethtool
  xdotool imagemagick x11-utils
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream man-db libxml2-utils
  clang-format shellcheck
  debhelper dpkg-dev lintian devscripts
  # The Windows zip and installer (scripts/package-windows.sh), and their
  # test under Wine with two programs cross-built for it
  nsis zip unzip wine64 g++-mingw-w64-x86-64-posix
  tshark
  locales
  # promtool and the server, for the metrics, the alert rules and their end-to-end test
  prometheus curl
  "${TESK_WINDOWS_PACKAGES[@]}"
)

tesk_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# tesk_missing_packages PACKAGE...: those of PACKAGE not installed, one a line.
tesk_missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

# tesk_install_deps [PACKAGE...]: installs those of PACKAGE (by default all
# of TESK_PACKAGES) that are missing. A user who is neither root nor has
# sudo is told what to install and how, and the calling script stops.
tesk_install_deps() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${TESK_PACKAGES[@]}")
  local missing=()
  mapfile -t missing < <(tesk_missing_packages "${wanted[@]}")
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    {
      echo "These Debian packages are needed but not installed:"
      echo "  ${missing[*]}"
      echo "Installing them takes root, and sudo is not installed. As root, run:"
      echo "  apt-get install ${missing[*]}"
      echo "for example through su: su -c 'apt-get install ${missing[*]}'"
      echo "Then run this command again."
    } >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  tesk_as_root apt-get update -qq
  # tshark's installer asks whether ordinary users may capture; the tests
  # capture as root only, so the answer is no, given before it can ask.
  echo "wireshark-common wireshark-common/install-setuid boolean false" |
    tesk_as_root debconf-set-selections
  tesk_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# Configures (once) and builds one build directory: tesk_build DIR [cmake args...]
tesk_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$TESK_ROOT" -B "$dir" "$@"
  fi
  cmake --build "$dir" -j "$(nproc)"
}

# Configures build/bench once, a release build, and builds TARGETS there,
# TESK_JOBS at a time (the processors, unless said); the build's output is
# shown only when it fails. TESK_BENCH_DIR is the folder:
# tesk_bench_build TARGET...
tesk_bench_build() {
  TESK_BENCH_DIR=$TESK_ROOT/build/bench
  mkdir -p "$TESK_BENCH_DIR"
  local log=$TESK_BENCH_DIR/build.log
  if ! { [ -f "$TESK_BENCH_DIR/CMakeCache.txt" ] ||
    cmake -S "$TESK_ROOT" -B "$TESK_BENCH_DIR" -DCMAKE_BUILD_TYPE=Release -DTESK_WERROR=ON; } \
    >"$log" 2>&1 ||
    ! cmake --build "$TESK_BENCH_DIR" -j "${TESK_JOBS:-$(nproc)}" --target "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}

TESK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
