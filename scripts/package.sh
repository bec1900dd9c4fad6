#!/usr/bin/env bash
# Installs what is missing, makes a release build, and packs it as the Debian
# package build/package/tesk_VERSION_ARCH.deb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps

dir=$TESK_ROOT/build/package
tesk_build "$dir" -DCMAKE_BUILD_TYPE=Release -DTESK_TESTS=OFF -DTESK_TOOLS=OFF
(cd "$dir" && cpack -G DEB)
ls "$dir"/tesk_*.deb
