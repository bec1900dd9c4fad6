#!/usr/bin/env bash
# Builds Tesk and retakes the screenshots of the network and NTP settings
# dialogs in docs/, each pre-filled from a unit, under a private Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps
tesk_build "$TESK_ROOT/build/test" -DTESK_WERROR=ON
mkdir -p "$TESK_ROOT/docs"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  "$TESK_ROOT/build/test/tests/dialog_shots" "$TESK_ROOT/docs"
