#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeps the include graph one-way: app -> ui -> dialogs -> units -> protocol;
# the command-line companion (ctl) beside the windows, on units, protocol and
# the unit's side of the wire (tools/unitwire) alone, never on a window;
# tools and tests on top. A file may include, by its project path, only files
# of its own folder or of the folders listed for it below; only tests include
# from tests/. A folder one level down (tools/unitwire) may be a layer of its
# own: its files follow its line, and a folder allowed its parent may include
# it too.
#
#   bash scripts/check_layers.sh [ROOT]
#
# ROOT defaults to the repository. Lists every edge that breaks the graph as
# FILE:LINE: ..., and ends non-zero when there is one (2 when ROOT holds no
# source file at all, so that a wrong ROOT cannot pass).
set -euo pipefail
root=${1:-"$(dirname "${BASH_SOURCE[0]}")/.."}
cd "$root"

# Each folder and what it may include besides itself.
graph=(
  "protocol:"
  "units:protocol"
  "dialogs:units,protocol"
  "ui:dialogs,units,protocol"
  "app:ui,dialogs,units,protocol"
  "ctl:units,protocol,tools/unitwire"
  "tools/unitwire:units,protocol"
  "tools:app,ui,dialogs,units,protocol,ctl"
  "tests:app,ui,dialogs,units,protocol,ctl,tools"
)

folders=()
for entry in "${graph[@]}"; do
  f=${entry%%:*}
  # Sub-layers are found under their parent.
  [[ $f != */* && -d $f ]] && folders+=("$f")
done
files=()
if [ ${#folders[@]} -gt 0 ]; then
  mapfile -d '' files < <(find "${folders[@]}" -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check_layers: no source files under $PWD" >&2
  exit 2
fi

awk -v graph="${graph[*]}" -v count="${#files[@]}" '
  BEGIN {
    n = split(graph, entries, " ")
    for (i = 1; i <= n; ++i) {
      split(entries[i], parts, ":")
      known[parts[1]] = 1
      allowed[parts[1], parts[1]] = 1
      m = split(parts[2], below, ",")
      for (j = 1; j <= m; ++j) allowed[parts[1], below[j]] = 1
    }
    bad = 0
  }
  # The layer a project path is in: its first two folders when they are a
  # layer of their own, else its first.
  function layer(path,    parts) {
    split(path, parts, "/")
    if ((parts[1] "/" parts[2]) in known) return parts[1] "/" parts[2]
    return parts[1]
  }
  # Quoted project paths, and angle-bracketed ones that name a folder here.
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    target = $0
    sub(/^[^"<]*["<]/, "", target)
    sub(/[">].*$/, "", target)
    to = layer(target)
    top = target
    sub(/\/.*$/, "", top)
    if ($0 ~ /include[ \t]*</ && !(to in known)) next
    from = layer(FILENAME)
    if (index(target, "/") == 0) {
      # A bare name hides which folder it comes from.
      printf "%s:%d: %s includes \"%s\", which names no folder\n", FILENAME, FNR, from, target
      bad = 1
    } else if (!(to in known)) {
      printf "%s:%d: %s includes \"%s\" from unknown folder %s\n", FILENAME, FNR, from, target, to
      bad = 1
    } else if (!((from, to) in allowed) && !((from, top) in allowed)) {
      printf "%s:%d: %s includes \"%s\", which %s may not\n", FILENAME, FNR, from, target, from
      bad = 1
    }
  }
  END {
    if (!bad) printf "check_layers: %d files, every include one-way\n", count
    exit bad
  }
' "${files[@]}"
