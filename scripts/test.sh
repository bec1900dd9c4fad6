#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in a
# normal build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection. GUI tests run under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps

jobs=$(nproc)
supp="$TESK_ROOT/tests/lsan.supp"

run_suite() {
  local dir=$1
  (cd "$dir" && "$TESK_ROOT/scripts/with-xvfb.sh" \
     ctest --output-on-failure -j "$jobs" --timeout 300)
}

tesk_build "$TESK_ROOT/build/test" -DTESK_WERROR=ON
tesk_build "$TESK_ROOT/build/sanitize" -DTESK_WERROR=ON -DTESK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the end-to-end tests (label e2e) need network namespaces and will be skipped."
fi

echo "== Tests, sanitizer build"
# The suppressions name whole system libraries; an allocation stack kept
# only eight frames deep reaches them for what those libraries keep for the
# process's life, but not through the toolkit's many dispatch frames for a
# leak in the project's own handlers.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:malloc_context_size=8 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$supp:print_suppressions=0 \
  run_suite "$TESK_ROOT/build/sanitize"

echo "== Tests"
run_suite "$TESK_ROOT/build/test"
