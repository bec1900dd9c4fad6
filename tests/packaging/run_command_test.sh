#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The run command on the real LAN as a user meets it: neither root nor sudo
# at hand. A missing package is named with the command that installs it;
# with everything present, scripts/run.sh --lan builds a fresh copy of the
# tree and starts Tesk, and the README's install recipe then works on that
# build for both components.
#
# Run as root, the user is nobody; run as anyone else, that user. Either way
# sudo is kept off the PATH.
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=scripts/lib.sh
source "$TESK_SOURCE_DIR/scripts/lib.sh"
# shellcheck source=scripts/deps.sh
source "$TESK_SOURCE_DIR/scripts/deps.sh"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  uid=$(id -u nobody) && gid=$(id -g nobody) || {
    echo "FAIL no user nobody to run as" >&2
    exit 1
  }
  as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
fi
chmod 0755 "$scratch"

# Every program on the PATH but sudo.
bin=$scratch/bin
mkdir -p "$bin"
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ -d "$dir" ] || continue
  for program in "$dir"/*; do
    name=${program##*/}
    [ "$name" = sudo ] || [ -e "$bin/$name" ] || ln -s "$program" "$bin/$name"
  done
done

tree=$scratch/tree
tesk_copy_tree "$TESK_SOURCE_DIR" "$tree"
mkdir -p "$scratch/home"
[ ${#as_user[@]} -eq 0 ] || chown -R "$uid:$gid" "$tree" "$scratch/home"

# user COMMAND...: COMMAND as the user without sudo, its status in $status,
# its output in $scratch/out and $scratch/err.
user() {
  env -i PATH="$bin" HOME="$scratch/home" LC_ALL=C.UTF-8 TESK_JOBS="${TESK_JOBS:-4}" \
    "${as_user[@]}" "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
}

present=$(tesk_missing_packages "${TESK_BUILD_PACKAGES[@]}")
if [ -n "$present" ]; then
  echo "FAIL the build's own packages are missing here: $present" >&2
  exit 1
fi

# Sourcing deps.sh as that user, for what it says about a package list.
# name | packages | status | a line stderr must hold ('' for an empty stderr)
deps_cases=(
  "one missing|tesk-no-such-package|1|  apt-get install tesk-no-such-package"
  "missing among present|cmake tesk-no-such-package|1|  apt-get install tesk-no-such-package"
  "everything present|${TESK_BUILD_PACKAGES[*]}|0|"
)
deps_case() {
  local name packages expected_status expected_line ok=0
  IFS='|' read -r name packages expected_status expected_line <<<"$1"
  # shellcheck disable=SC2016
  user bash -c 'source "$0/scripts/deps.sh"; tesk_install_deps $1; echo "returned"' \
    "$tree" "$packages"
  equals "$name: status" "$status" "$expected_status" || ok=1
  if [ -z "$expected_line" ]; then
    if [ -s "$scratch/err" ]; then
      echo "  $name: said on stderr: $(cat "$scratch/err")" >&2
      ok=1
    fi
    # The caller goes on.
    equals "$name: stdout" "$(cat "$scratch/out")" "returned" || ok=1
  else
    if ! grep -qxF -- "$expected_line" "$scratch/err"; then
      echo "  $name: stderr lacks '$expected_line':" >&2
      sed 's/^/    /' "$scratch/err" >&2
      ok=1
    fi
    # Under set -e the caller stops there, before trying anything as root.
    if grep -q "returned" "$scratch/out" || grep -qi "sudo: \|command not found" "$scratch/err"; then
      echo "  $name: went on or tried sudo: $(cat "$scratch/out" "$scratch/err")" >&2
      ok=1
    fi
    if grep -qw cmake <<<"$(grep -F 'apt-get install' "$scratch/err")"; then
      echo "  $name: asks to install cmake, which is present" >&2
      ok=1
    fi
  fi
  return $ok
}
for c in "${deps_cases[@]}"; do
  check "without root or sudo, deps.sh: ${c%%|*}" deps_case "$c"
done

run_lan_starts_tesk() {
  user timeout 1200 bash "$tree/scripts/run.sh" --lan --version
  if [ "$status" -ne 0 ]; then
    echo "  run.sh --lan ended with status $status:" >&2
    tail -n 30 "$scratch/err" >&2
    return 1
  fi
  equals "the last line run.sh --lan --version printed" "$(tail -n 1 "$scratch/out")" \
    "tesk $TESK_VERSION"
}
check "without root or sudo, run.sh --lan builds and starts Tesk" run_lan_starts_tesk

install_recipe_works() {
  local ok=0 got
  user cmake --install "$tree/build/run" --prefix "$scratch/home/.local" --component tesk
  if [ "$status" -ne 0 ]; then
    echo "  installing the tesk component failed:" >&2
    tail -n 5 "$scratch/err" >&2
    ok=1
  fi
  user cmake --install "$tree/build/run" --prefix "$scratch/home/unitsim" --component unitsim
  if [ "$status" -ne 0 ]; then
    echo "  installing the unitsim component failed:" >&2
    tail -n 5 "$scratch/err" >&2
    ok=1
  fi
  got=$(files_under "$scratch/home/.local")
  equals "the tesk component's files" "$got" "$(expected_tesk_files)" || ok=1
  got=$([ -d "$scratch/home/unitsim" ] && files_under "$scratch/home/unitsim")
  equals "the unitsim component's files" "$got" "bin/unitsim" || ok=1
  return $ok
}
check "after the run command, the README's install recipe installs both components" \
  install_recipe_works

finish
