#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line as a user meets it in a terminal without X: --help and
# --version answer on standard output with status 0, a faulty line gets the
# usage on standard error and status 2, and none of them needs a display.
# The toolkit's own options still reach the toolkit. The man page's OPTIONS
# list what --help prints, option for option and word for word.
#
# usage: command_line_test.sh TESK VERSION MAN_PAGE
set -uo pipefail
export LC_ALL=C.UTF-8

tesk=$1
version=$2
man_page=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesk-cmdline.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
checks=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# run ARGS...: the tool with no display at all, its status in $status and
# its output in $scratch/out and $scratch/err. The deadline only matters if
# the tool wrongly waits for something.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$tesk" "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
}

usage=$("$tesk" --help 2>/dev/null)
case $usage in
  "Usage: tesk "*) ;;
  *) fail "--help does not begin with a usage line: $usage" ;;
esac

# name | arguments (one line, split on spaces) | status | stdout | stderr
# "USAGE" stands for the whole of --help's text; a stderr starting with "~"
# is a pattern its first line must match.
cases=(
  "version|--version|0|tesk $version|"
  "help|--help|0|USAGE|"
  "short help|-h|0|USAGE|"
  "help beside a toolkit option|--verbose --help|0|USAGE|"
  "unknown option|--bogus|2||~^tesk: unrecognised option '--bogus'\$"
  "unknown short option|-x|2||~^tesk: unrecognised option '-x'\$"
  "unknown option beside help|--help --bogus|2||~'--bogus'"
  "an argument|units.json|2||~unexpected argument 'units.json'"
  "a toolkit option without its value|--display|2||~'--display' needs a value"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name args want_status want_out want_err <<<"$entry"
  checks=$((checks + 1))
  # shellcheck disable=SC2086 # the arguments are split on purpose
  run $args
  [ "$want_out" = USAGE ] && want_out=$usage
  ok=1
  if [ "$status" -ne "$want_status" ]; then
    fail "[$name] status $status, expected $want_status"
    ok=0
  fi
  if [ "$(cat "$scratch/out")" != "$want_out" ]; then
    fail "[$name] standard output:"
    sed 's/^/    /' "$scratch/out"
    ok=0
  fi
  case $want_err in
    "~"*)
      if ! head -n 1 "$scratch/err" | grep -q -- "${want_err#\~}"; then
        fail "[$name] standard error does not start with ${want_err#\~}:"
        sed 's/^/    /' "$scratch/err"
        ok=0
      fi
      # A refusal shows the usage after its one line.
      if [ "$(tail -n +2 "$scratch/err")" != "$usage" ]; then
        fail "[$name] the usage does not follow the refusal on standard error"
        ok=0
      fi
      ;;
    *)
      if [ -s "$scratch/err" ]; then
        fail "[$name] standard error is not empty:"
        sed 's/^/    /' "$scratch/err"
        ok=0
      fi
      ;;
  esac
  [ $ok -eq 1 ] && echo "ok   [$name]"
done

# The toolkit's --display is not refused: it reaches GTK, which fails on a
# display that does not exist. In a network namespace of its own, in case
# such a display did exist and the window opened and broadcast.
checks=$((checks + 1))
if [ "$(id -u)" -eq 0 ]; then isolate=(unshare --net); else isolate=(unshare --user --map-root-user --net); fi
if "${isolate[@]}" true 2>/dev/null; then
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "${isolate[@]}" "$tesk" --display=:64999 \
    --class Probe >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$status" -eq 2 ] || [ "$status" -eq 0 ] || grep -q "Usage:" "$scratch/err" ||
    ! grep -q "GTK" "$scratch/err"; then
    fail "[toolkit options] --display and --class did not reach the toolkit (status $status):"
    sed 's/^/    /' "$scratch/err"
  else
    echo "ok   [toolkit options reach the toolkit]"
  fi
else
  echo "skip [toolkit options]: no network namespace can be made here"
  checks=$((checks - 1))
fi

# --- The man page lists exactly what --help prints -------------------------

# Option lines as "LABEL<TAB>DESCRIPTION", from --help ...
help_options() {
  sed -n 's/^  \(-[^ ]*\( --[^ ]*\)\?\)  *\(.*\)$/\1\t\3/p' <<<"$usage"
}
# ... and from the rendered OPTIONS section: a tag line starts with a dash
# at the section's indent, its description follows further in.
man_options() {
  MANWIDTH=200 LC_ALL=C man --warnings -l "$man_page" 2>"$scratch/man.err" | col -bx |
    awk '
      /^[A-Z]/ { section = $0; next }
      section != "OPTIONS" { next }
      /^       -/ { if (tag != "") print tag "\t" text; sub(/^ +/, ""); tag = $0; text = ""; next }
      /^        +[^ ]/ && tag != "" { sub(/^ +/, ""); text = (text == "" ? $0 : text " " $0); next }
      /^$/ { next }
      { if (tag != "") print tag "\t" text; tag = "" }
      END { if (tag != "") print tag "\t" text }'
}
checks=$((checks + 1))
man_list=$(man_options)
help_list=$(help_options)
if [ -z "$help_list" ]; then
  fail "[man page] no option lines found in --help"
elif [ -s "$scratch/man.err" ]; then
  fail "[man page] man reported: $(cat "$scratch/man.err")"
elif [ "$man_list" != "$help_list" ]; then
  fail "[man page] OPTIONS differ from --help (< --help, > man page):"
  diff <(echo "$help_list") <(echo "$man_list") | grep '^[<>]' | sed 's/^/    /'
else
  echo "ok   [the man page lists what --help prints]"
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
