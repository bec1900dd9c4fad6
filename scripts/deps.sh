#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing or running Tesk
# needs, and only those that are missing. Sourced by the other scripts.
set -euo pipefail

TESK_PACKAGES=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libx11-dev libpango1.0-dev
  libgtest-dev
  xvfb xauth
  clang libclang-rt-14-dev
  nlohmann-json3-dev
  iproute2
  xdotool imagemagick x11-utils
  librsvg2-bin libglib2.0-dev
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream man-db libxml2-utils
  clang-format shellcheck
  debhelper dpkg-dev lintian
  tshark
)

tesk_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

tesk_install_deps() {
  local missing=()
  local p
  for p in "${TESK_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    tesk_as_root apt-get update -qq
    # tshark's installer asks whether ordinary users may capture; the tests
    # capture as root only, so the answer is no, given before it can ask.
    echo "wireshark-common wireshark-common/install-setuid boolean false" |
      tesk_as_root debconf-set-selections
    tesk_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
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

TESK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
