# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Keeps a toolkit build in a folder outside the clone, for every later clone
# on the same machine (sourced by build-windows.sh):
#   tesk_kept_toolkit PREFIX CACHE BUILD-COMMAND...
# Makes PREFIX (a build tree's own copy of the toolkit) whole: as it is, if
# it is whole; else from CACHE/NAME, NAME being PREFIX's last component (the
# key); else by running BUILD-COMMAND, which must make PREFIX. A whole build
# the cache lacks is then kept in it. An empty CACHE turns the cache off.
#
# A toolkit folder is whole when its bin/wx-config runs (the build makes it
# a link into the folder's lib/, so a link left dangling does not count). Every write, to the cache or to PREFIX, goes to a folder
# of the writer's own and is renamed into place, so that no reader ever
# sees half a tree; two runs that race each build or copy their own, the
# first rename wins and the other's copy is thrown away. A folder under the
# key's name that is not whole (left by hand, or by a tool that copied only
# part of it) is never used, and a whole build takes its place.
# A cache that cannot be written to costs the next clone a build, never
# this one its result: it is a warning.

# The cache folder, from the environment: TESK_WX_MSW_CACHE when it is set
# (empty: none), else the machine's cache folder for the user; none when
# there is no home to hold one (a bare service account).
tesk_toolkit_cache_dir() {
  if [ -n "${TESK_WX_MSW_CACHE+set}" ]; then
    printf '%s\n' "$TESK_WX_MSW_CACHE"
  elif [ -n "${XDG_CACHE_HOME:-}" ]; then
    printf '%s\n' "$XDG_CACHE_HOME/tesk/wx-msw"
  elif [ -n "${HOME:-}" ]; then
    printf '%s\n' "$HOME/.cache/tesk/wx-msw"
  else
    echo
  fi
}

tesk_toolkit_whole() {
  [ -x "$1/bin/wx-config" ]
}

# Renames the folder FROM to TO, in place of a TO that is not whole; fails
# when TO is whole already (another run got there first).
tesk_toolkit_install() {
  local from=$1 to=$2 stale
  if [ -e "$to" ] && ! tesk_toolkit_whole "$to"; then
    stale=$to.stale.$$
    mv -T "$to" "$stale" 2>/dev/null && rm -rf "$stale"
  fi
  mv -T "$from" "$to" 2>/dev/null
}

# Copies the whole toolkit folder FROM to TO, by way of a folder of its own.
tesk_toolkit_copy() {
  local from=$1 to=$2 part
  part=$to.part.$$
  rm -rf "$part"
  mkdir -p "$(dirname "$to")" || return 1
  if cp -a "$from" "$part" 2>/dev/null && tesk_toolkit_whole "$part" &&
    tesk_toolkit_install "$part" "$to"; then
    return 0
  fi
  rm -rf "$part"
  tesk_toolkit_whole "$to"
}

tesk_kept_toolkit() {
  local prefix=$1 cache=$2 name
  shift 2
  name=$(basename "$prefix")
  if ! tesk_toolkit_whole "$prefix"; then
    if [ -n "$cache" ] && tesk_toolkit_whole "$cache/$name" &&
      tesk_toolkit_copy "$cache/$name" "$prefix"; then
      echo "== Toolkit for Windows from $cache/$name"
    else
      rm -rf "$prefix"
      "$@"
      if ! tesk_toolkit_whole "$prefix"; then
        echo "build-windows.sh: the toolkit's build left no $prefix/bin/wx-config" >&2
        return 1
      fi
    fi
  fi
  if [ -n "$cache" ] && ! tesk_toolkit_whole "$cache/$name"; then
    if tesk_toolkit_copy "$prefix" "$cache/$name"; then
      echo "== Toolkit for Windows kept in $cache/$name"
    else
      echo "build-windows.sh: warning: could not keep the toolkit in $cache/$name" >&2
    fi
  fi
}
