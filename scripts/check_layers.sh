#!/usr/bin/env bash
# Keeps the include graph one-way: app -> ui -> dialogs -> units -> protocol,
# with tools and tests on top. A file may include, by its quoted project
# path, only files of its own folder or of a folder below it; tools may
# include every layer but never tests/; only tests include from tests/.
#
#   bash scripts/check_layers.sh [ROOT]
#
# ROOT defaults to the repository. Lists every edge that breaks the order as
# FILE:LINE: ..., and ends non-zero when there is one (2 when ROOT holds no
# source file at all, so that a wrong ROOT cannot pass).
set -euo pipefail
root=${1:-"$(dirname "${BASH_SOURCE[0]}")/.."}
cd "$root"

# Each folder's height, lowest first; a file may include nothing higher
# than its own folder.
layers=(protocol units dialogs ui app tools tests)

folders=()
for f in "${layers[@]}"; do [ -d "$f" ] && folders+=("$f"); done
files=()
if [ ${#folders[@]} -gt 0 ]; then
  mapfile -d '' files < <(find "${folders[@]}" -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check_layers: no source files under $PWD" >&2
  exit 2
fi

awk -v layers="${layers[*]}" -v count="${#files[@]}" '
  BEGIN {
    n = split(layers, names, " ")
    for (i = 1; i <= n; ++i) rank[names[i]] = i
    bad = 0
  }
  # Quoted project paths, and angle-bracketed ones that name a layer.
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    target = $0
    sub(/^[^"<]*["<]/, "", target)
    sub(/[">].*$/, "", target)
    if ($0 ~ /include[ \t]*</) {
      top = target
      sub(/\/.*$/, "", top)
      if (!(top in rank)) next
    }
    from = FILENAME
    sub(/\/.*$/, "", from)
    to = target
    if (index(to, "/") == 0) {
      # A bare name hides which folder it comes from.
      printf "%s:%d: %s includes \"%s\", which names no folder\n", FILENAME, FNR, from, target
      bad = 1
      next
    }
    sub(/\/.*$/, "", to)
    if (!(to in rank)) {
      printf "%s:%d: %s includes \"%s\" from unknown folder %s\n", FILENAME, FNR, from, target, to
      bad = 1
    } else if (rank[to] > rank[from]) {
      printf "%s:%d: %s includes \"%s\", a layer above it\n", FILENAME, FNR, from, target
      bad = 1
    }
  }
  END {
    if (!bad) printf "check_layers: %d files, every include one-way\n", count
    exit bad
  }
' "${files[@]}"
