# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# bash completion for teskctl
#
# The subcommands, the options of each and the values an option offers are
# read from teskctl's own --help, so that the completion cannot drift from
# the program it completes for. --help needs no network and answers at once.

# The help of the program and subcommands given: _teskctl_help PROGRAM [SUBCOMMAND...]
_teskctl_help() {
  "$@" --help 2>/dev/null
}

_teskctl() {
  # Plain COMP_WORDS, so that the completion works with or without the
  # bash-completion helpers loaded.
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" cword=$COMP_CWORD
  local -a words=("${COMP_WORDS[@]}")
  ((cword > 0)) && prev=${words[cword - 1]}
  local program=${words[0]}

  # The subcommand (and, after zones, its own) is the first word that is not
  # an option.
  local command="" sub="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=${words[i]}
        elif [[ $command == zones && -z $sub ]]; then
          sub=${words[i]}
        fi
        ;;
    esac
  done

  local -a path=()
  [[ -n $command ]] && path+=("$command")
  [[ -n $sub ]] && path+=("$sub")
  local help
  help=$(_teskctl_help "$program" "${path[@]}")

  # After an option that takes a value: its values when the help lists them
  # (--format table|json|csv), else nothing to offer.
  if [[ $prev =~ ^--[a-z-]+$ ]]; then
    local type
    type=$(sed -n "s/^  \(-[a-z],\)\{0,1\}$prev \([^ ]*\).*/\2/p" <<<"$help")
    if [[ -n $type ]]; then
      if [[ $type =~ ^[a-z|-]+$ ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${type//|/ }" -- "$cur")
      elif [[ $type == FILE || $type == BACKUP ]]; then
        # metrics -o, check --expect-file
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      return
    fi
  fi

  local subcommands options
  subcommands=$(sed -n '/^Subcommands:/,$s/^  \([a-z-]*\) .*/\1/p' <<<"$help")
  options=$(sed -n 's/^  \(-[a-z],\)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help")
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ -n $subcommands ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$subcommands" -- "$cur")
  elif [[ $command == zones && $sub == set ]] || [[ $command == diff || $command == restore ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
} && complete -F _teskctl teskctl
