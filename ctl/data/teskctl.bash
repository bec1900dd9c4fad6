# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# bash completion for teskctl

_teskctl() {
  # Plain COMP_WORDS, so that the completion works with or without the
  # bash-completion helpers loaded.
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" cword=$COMP_CWORD
  local -a words=("${COMP_WORDS[@]}")
  ((cword > 0)) && prev=${words[cword - 1]}

  local commands="scan show set-network set-ntp zones reboot firmware-mode"
  local common="--wait --timeout --to --help"
  local select="--all --match --exclude --model"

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

  case $prev in
    --format)
      if [[ $command == zones ]]; then
        mapfile -t COMPREPLY < <(compgen -W "json" -- "$cur")
      elif [[ $command != scan && $command != show ]]; then
        mapfile -t COMPREPLY < <(compgen -W "table json" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -W "table json csv" -- "$cur")
      fi
      return
      ;;
    --model)
      mapfile -t COMPREPLY < <(compgen -W "master digital zones" -- "$cur")
      return
      ;;
    --wait | --timeout | --to | --match | --exclude | --hostname | --ip | --mask | --gateway | --server)
      return
      ;;
  esac

  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help" -- "$cur")
    return
  fi

  local options=""
  case $command in
    scan) options="$common $select --status --format" ;;
    show) options="$common $select --format" ;;
    set-network)
      options="$common $select --hostname --dhcp --full-dhcp --static --ip --mask --gateway"
      options+=" --dry-run --yes --verify --format"
      ;;
    set-ntp) options="$common $select --server --dry-run --verify --format" ;;
    reboot) options="$common $select --dry-run --yes --format --wait-back" ;;
    firmware-mode) options="$common $select --dry-run --yes --format" ;;
    zones)
      case $sub in
        "")
          mapfile -t COMPREPLY < <(compgen -W "get set" -- "$cur")
          return
          ;;
        get) options="$common --format" ;;
        set)
          options="$common --dry-run --verify --format --other-unit"
          if [[ $cur != -* ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
          fi
          ;;
      esac
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  fi
} && complete -F _teskctl teskctl
