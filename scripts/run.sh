#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tesk.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps
tesk_build "$TESK_ROOT/build/run"
exec "$TESK_ROOT/build/run/tesk" "$@"
