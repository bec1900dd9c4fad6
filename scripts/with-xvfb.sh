#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on an X display of its own, which ends with it:
#   with-xvfb.sh COMMAND [ARGS...]
# Unlike xvfb-run -a, two of these started at the same moment never reach
# for the same display number.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
log=$(mktemp)
trap 'tesk_xvfb_stop; rm -f "$log"' EXIT
if ! tesk_xvfb_start "$log" 1280x1024x24; then
  echo "Xvfb did not start:" >&2
  cat "$log" >&2
  exit 1
fi
status=0
DISPLAY=$TESK_XVFB_DISPLAY "$@" || status=$?
exit "$status"
