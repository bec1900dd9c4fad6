#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the start-up tests share: bounded waits and the windows of a process.
# Sourced, not run.

# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, at most
# SECONDS long.
wait_for() { tesk_wait_until "$@"; }

# The visible top-level windows of PID whose title is exactly TITLE.
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null || true; }
has_window() { [ -n "$(windows_of "$1" "$2")" ]; }
ended() { tesk_ended "$1"; }
