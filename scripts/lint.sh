#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks that need no build: every C++ file as the repository's
# .clang-format lays it out, and every shell script free of what the shell
# checker counts as errors. Run by scripts/test.sh before it builds;
# run alone after installing the packages (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if [ ${#sources[@]} -gt 0 ] && ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "Formatting: the files above differ from .clang-format; run clang-format -i on them." >&2
  status=1
fi

mapfile -t scripts < <(git ls-files -- '*.sh' '*.bash')
if [ ${#scripts[@]} -gt 0 ] && ! shellcheck --severity=error --external-sources "${scripts[@]}"; then
  echo "Shell scripts: shellcheck found the errors above." >&2
  status=1
fi
exit "$status"
