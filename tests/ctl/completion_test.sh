#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion offers exactly the subcommands, options and values
# that teskctl's own help lists, and files for a zones document: it reads
# them from the help, and here they are read again on their own.
#
#   completion_test.sh TESKCTL COMPLETION_FILE
set -uo pipefail
teskctl=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# shellcheck source=ctl/data/teskctl.bash
source "$2"
# The completion asks the teskctl it completes for, as the shell finds it.
PATH=$(dirname "$teskctl"):$PATH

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

# What the completion does beyond listing: a prefix narrows the list, an
# option whose value is free text gets nothing offered, and a zones
# document is a file.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/teskctl-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/world-wall.json" "$scratch/wharf.json" "$scratch/lobby.json"
cd "$scratch" || exit 1
# name | words, the last the one completed | what is offered, space-separated
cases=(
  "a prefix of a subcommand|se|set-network set-ntp"
  "a prefix of an option|scan --st|--status"
  "an option of another subcommand is not offered|set-network u --st|--static"
  "a prefix of a value|show u --format j|json"
  "seconds are typed, not offered|scan --wait |"
  "an address is typed|show u --to |"
  "a server is typed|set-ntp u --server |"
  "a host name is typed|set-network u --hostname |"
  "after a flag, the subcommand's words|scan --status --a|--all"
  "the document of zones set is a file|zones set World-Wall w|wharf.json world-wall.json"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name words want <<<"$entry"
  read -r -a list <<<"$words"
  [[ $words == *" " ]] && list+=("")
  same "$name" "$(complete_words teskctl "${list[@]}" | tr '\n' ' ' | sed 's/ $//')" "$want"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
