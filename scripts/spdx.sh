#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gives every source file of the tree the licence's SPDX header, in the
# comment style of its language: after the shebang line of a script, at
# the top of anything else. A file that has one already is left alone, so
# running it again changes nothing.
#
#   bash scripts/spdx.sh           add the header where it is missing
#   bash scripts/spdx.sh --check   only list the files without one; fails
#                                  when there is any (scripts/test.sh runs
#                                  it when TESK_SPDX_CHECK is 1)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

readonly tag="SPDX-License-Identifier: MIT"
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

has_shebang() {
  local first=""
  IFS= read -r first <"$1" || true
  [[ $first == '#!'* ]]
}

# comment_for FILE: the line comment of the file's language, empty when the
# file is no source (data, images, pages, metadata).
comment_for() {
  case $1 in
    *.cpp | *.cc | *.h | *.h.in) echo "//" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | debian/rules) echo "#" ;;
    *)
      # A script without an extension, such as the CI entry point.
      if has_shebang "$1"; then echo "#"; fi
      ;;
  esac
}

# The tree as git sees it: tracked files and new ones not ignored, so that
# a file made a moment ago is covered before it is ever committed.
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard)

missing=()
for f in "${files[@]}"; do
  if [ ! -f "$f" ] || [ ! -s "$f" ]; then continue; fi
  comment=$(comment_for "$f")
  [ -n "$comment" ] || continue
  # The header sits in the first lines; a mention further down is no header.
  head -n 3 "$f" | grep -qF "$tag" && continue
  missing+=("$f")
  [ "$check" -eq 1 ] && continue
  tmp=$(mktemp "$f.spdx.XXXXXX")
  if has_shebang "$f"; then
    { head -n 1 "$f"; echo "$comment $tag"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "$comment $tag"; echo; cat "$f"; } >"$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done

if [ "$check" -eq 1 ]; then
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "These sources lack the header '$tag': run bash scripts/spdx.sh" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
[ ${#missing[@]} -gt 0 ] && printf 'Added the header to %d files.\n' "${#missing[@]}"
exit 0
