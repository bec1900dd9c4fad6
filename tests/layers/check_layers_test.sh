#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The include-graph check, on small trees of one file each: every folder's
# allowed and forbidden edges, the spellings of a directive it must still
# read, and a tree with no sources, which must not pass.
#
#   check_layers_test.sh CHECKER
set -euo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
cases=0

# check FILE DIRECTIVE EXPECTED-STATUS
check() {
  local file=$1 directive=$2 expected=$3 root output status
  cases=$((cases + 1))
  root="$work/case$cases"
  mkdir -p "$root/$(dirname "$file")"
  printf '// case %d\n#pragma once\n%s\n' "$cases" "$directive" >"$root/$file"
  status=0
  output=$(bash "$checker" "$root" 2>&1) || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $file with '$directive': status $status, expected $expected"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  elif [ "$expected" -eq 1 ] && ! grep -qF "$file:3:" <<<"$output"; then
    echo "FAIL: $file with '$directive': the report does not name $file:3"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# Downward and sideways edges pass.
check protocol/a.h        '#include "protocol/b.h"'        0
check units/a.cpp         '#include "protocol/block.h"'    0
check dialogs/a.cpp       '#include "units/clock_node.h"'  0
check dialogs/a.cpp       '#include "protocol/block.h"'    0
check ui/a.cpp            '#include "dialogs/error_box.h"' 0
check app/a.cpp           '#include "ui/main_frame.h"'     0
check tools/sim/a.cpp     '#include "ui/main_frame.h"'     0
check tools/sim/a.cpp     '#include "tools/wire/b.h"'      0
check tests/core/a.cpp    '#include "tools/wire/b.h"'      0
check tests/gui/a.cpp     '#include "tests/gui/b.h"'       0
check units/a.cpp         '#include <wx/string.h>'         0
check units/a.cpp         '#include <string>'              0

# Upward edges fail, one per layer.
check protocol/a.cpp      '#include "units/block.h"'       1
check units/a.cpp         '#include "dialogs/b.h"'         1
check dialogs/tz.cpp      '#include "ui/error_box.h"'      1
check ui/a.cpp            '#include "app/Tesk.h"'          1
check app/a.cpp           '#include "tools/x.h"'           1
check protocol/a.cpp      '#include "app/b.h"'             1

# The command-line companion stands on the window-free layers and the
# unit's side of the wire, never on a window, and only the tools and tests
# stand on it.
check ctl/a.cpp           '#include "units/fleet.h"'       0
check ctl/a.cpp           '#include "protocol/block.h"'    0
check ctl/a.cpp           '#include "tools/unitwire/b.h"'  0
check tests/ctl/a.cpp     '#include "ctl/selectors.h"'     0
check ctl/a.cpp           '#include "dialogs/b.h"'         1
check ctl/a.cpp           '#include "ui/main_frame.h"'     1
check ctl/a.cpp           '#include "app/Tesk.h"'          1
check ctl/a.cpp           '#include "tools/unitsim/b.h"'   1
check ui/a.cpp            '#include "ctl/selectors.h"'     1
check app/a.cpp           '#include "ctl/selectors.h"'     1
check units/a.cpp         '#include "ctl/selectors.h"'     1

# The unit's side of the wire is a layer of its own inside tools/: on the
# window-free layers only, and the other tools and the tests on it.
check tools/unitwire/a.cpp '#include "units/format.h"'     0
check tools/unitwire/a.cpp '#include "tools/unitwire/b.h"' 0
check tools/unitsim/a.cpp '#include "tools/unitwire/b.h"'  0
check tests/sim/a.cpp     '#include "tools/unitwire/b.h"'  0
check tools/unitwire/a.cpp '#include "tools/unitsim/b.h"'  1
check tools/unitwire/a.cpp '#include "ctl/selectors.h"'    1
check tools/unitwire/a.cpp '#include "ui/main_frame.h"'    1
check tools/unitwire/a.cpp '#include "tests/support/b.h"'  1

# Only tests include from tests/.
check tools/sim/a.cpp     '#include "tests/support/b.h"'   1
check protocol/a.cpp      '#include "tests/support/b.h"'   1
check ui/a.h              '#include "tests/gui/b.h"'       1

# Spellings of a directive that still carry an edge.
check units/a.cpp         '#  include "ui/x.h"'            1
check units/a.cpp         '  #include "ui/x.h"  // why'    1
check units/a.cpp         '#include <ui/x.h>'              1

# A name that hides its folder, or a folder the graph does not know.
check units/a.cpp         '#include "block.h"'             1
check units/a.cpp         '#include "vendor/x.h"'          1

# A tree without sources is refused rather than passed.
cases=$((cases + 1))
mkdir -p "$work/empty/docs"
status=0
bash "$checker" "$work/empty" >/dev/null 2>&1 || status=$?
if [ "$status" -ne 2 ]; then
  echo "FAIL: a tree without sources: status $status, expected 2"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures of $cases cases failed"
  exit 1
fi
echo "PASS: $cases cases"
