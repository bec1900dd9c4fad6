#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, checks formatting and the shell scripts
# (scripts/lint.sh), builds, and runs the whole test suite: once in a
# normal build with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection; then the in-process tests
# under ThreadSanitizer and a short run of every fuzz target; last the
# Windows build and its tests under Wine. GUI tests run under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
tesk_install_deps

echo "== Formatting and shell scripts"
bash "$TESK_ROOT/scripts/lint.sh"
# Every source names its licence; a new file without the header fails here
# (bash scripts/spdx.sh adds it). TESK_SPDX_CHECK=0 leaves the check out.
spdx_check=${TESK_SPDX_CHECK:-1}
if [ "$spdx_check" = 1 ]; then
  echo "== Licence headers"
  bash "$TESK_ROOT/scripts/spdx.sh" --check
fi

jobs=$(nproc)
supp="$TESK_ROOT/tests/lsan.supp"

run_suite() {
  local dir=$1
  shift
  (cd "$dir" && "$TESK_ROOT/scripts/with-xvfb.sh" \
     ctest --output-on-failure -j "$jobs" --timeout 300 "$@")
}

tesk_build "$TESK_ROOT/build/test" -DTESK_WERROR=ON
tesk_build "$TESK_ROOT/build/sanitize" -DTESK_WERROR=ON -DTESK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
tesk_build "$TESK_ROOT/build/tsan" -DTESK_WERROR=ON -DTESK_TSAN=ON -DCMAKE_BUILD_TYPE=Debug

# A short run of every fuzz target from its kept corpus, in parallel, so
# that a decoder that crashes on an input already known shows at once.
echo "== Short fuzz runs"
if [ ! -f "$TESK_ROOT/build/fuzz/CMakeCache.txt" ]; then
  cmake -S "$TESK_ROOT" -B "$TESK_ROOT/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DTESK_FUZZ=ON \
    -DTESK_TESTS=OFF -DTESK_WERROR=ON
fi
cmake --build "$TESK_ROOT/build/fuzz" -j "$jobs" --target fuzz
(cd "$TESK_ROOT/build/fuzz" && ctest -L fuzz --output-on-failure -j 4)

# The listener's hand-over to the GUI thread, under ThreadSanitizer: every
# in-process test (the app_ and packaging_ tests start the tool as a program).
echo "== Tests, ThreadSanitizer build"
TSAN_OPTIONS=suppressions=$TESK_ROOT/tests/tsan.supp:second_deadlock_stack=1 \
  run_suite "$TESK_ROOT/build/tsan" -E '^(app_|packaging_)'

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

# The Windows build, cross-built with its window-free suites, and run under
# Wine in network namespaces of its own against the Linux build's simulator
# and teskctl (tests/windows/run_under_wine.sh). The toolkit's build is the
# big cost, once per build tree (docs/windows.md).
echo "== Windows build, and its tests under Wine"
TESK_JOBS=$jobs bash "$TESK_ROOT/scripts/build-windows.sh" --tests
bash "$TESK_ROOT/tests/windows/run_under_wine.sh" "$TESK_ROOT/build/windows-cmake" \
  "$TESK_ROOT/build/test"
