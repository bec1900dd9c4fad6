#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when the end-to-end program holds a case that CTest does not run.
#   check_cases.sh TEST_PROGRAM CASE,CASE,...
set -euo pipefail
program=$1
listed=$(tr ',' '\n' <<<"$2" | sort)
present=$("$program" --gtest_list_tests | sed -n 's/^  \([A-Za-z0-9_]*\).*/\1/p' | sort)
if [ "$listed" != "$present" ]; then
  echo "The end-to-end cases in tests/CMakeLists.txt differ from the program's:"
  diff <(echo "$listed") <(echo "$present") || true
  exit 1
fi
echo "$(wc -l <<<"$present") end-to-end cases, all run by CTest"
