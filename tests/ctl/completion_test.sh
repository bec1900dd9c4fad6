#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion offers exactly the subcommands and options that
# teskctl's own help lists, so that neither can drift from the other.
#
#   completion_test.sh TESKCTL COMPLETION_FILE
set -uo pipefail
teskctl=$1
# shellcheck source=ctl/data/teskctl.bash
source "$2"

failures=0

# complete WORDS...: what the completion offers for the last word, sorted.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _teskctl
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# The options of a help text (the long name of each), sorted.
help_options() {
  "$teskctl" "$@" --help | sed -n 's/^  \(-[a-z],\)\{0,1\}\(--[a-z-]*\).*/\2/p' | LC_ALL=C sort
}

# The subcommands of a help text, sorted.
help_subcommands() {
  "$teskctl" "$@" --help | sed -n '/^Subcommands:/,$s/^  \([a-z-]*\) .*/\1/p' | LC_ALL=C sort
}

same() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1" >&2
    diff <(echo "$3") <(echo "$2") | sed 's/^/    /' >&2
    echo "    (< the help, > the completion)" >&2
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

same "the subcommands" "$(complete_words teskctl "" | grep -v '^--')" "$(help_subcommands)"
same "the options before a subcommand" "$(complete_words teskctl --)" "$(help_options)"
same "the subcommands of zones" "$(complete_words teskctl zones "")" "$(help_subcommands zones)"
for command in scan show set-network set-ntp reboot firmware-mode "zones get" "zones set"; do
  read -r -a words <<<"$command"
  same "the options of $command" "$(complete_words teskctl "${words[@]}" UNIT --)" \
    "$(help_options "${words[@]}")"
done

# Values: the formats each subcommand accepts, and the model classes.
same "the formats of scan" "$(complete_words teskctl scan --format "")" \
  "$(printf '%s\n' csv json table)"
same "the format of zones get" "$(complete_words teskctl zones get --format "")" "json"
same "the model classes" "$(complete_words teskctl reboot --model "")" \
  "$(printf '%s\n' digital master zones)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
