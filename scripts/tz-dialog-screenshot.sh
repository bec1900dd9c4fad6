#!/usr/bin/env bash
# Photographs the time zone dialog with two active pages under Xvfb into
# docs/time-zone-dialog.png (or the file given).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps
tesk_build "$TESK_ROOT/build/run"
out=${1:-$TESK_ROOT/docs/time-zone-dialog.png}
mkdir -p "$(dirname "$out")"

export TESK_PREVIEW="$TESK_ROOT/build/run/tesk_tz_preview" TESK_SHOT="$out"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  set -euo pipefail
  coproc PREVIEW { exec "$TESK_PREVIEW"; }
  pid=$PREVIEW_PID
  read -r -t 30 line <&"${PREVIEW[0]}"
  [ "$line" = ready ]
  window=$(xdotool search --sync --name "Tesk: Change Time Zone settings" | head -n 1)
  import -window "$window" "$TESK_SHOT"
  kill "$pid"
  wait "$pid" || true
'
echo "wrote $out"
