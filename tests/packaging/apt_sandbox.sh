#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a package with apt-get and purges it again as an administrator
# would, but on a copy-on-write view of this machine: the root file system
# under an overlay whose upper layer is a tmpfs, in a mount namespace of its
# own (unshare -m), so nothing reaches the real system and the view goes
# away with the namespace. No network: the package's dependencies must be
# installed already.
#
# usage: unshare -m --propagation private apt_sandbox.sh DEB OUT
#
# What it saw lands in OUT, for the caller to judge:
#   install.log install.status  apt-get install ./DEB
#   files                       dpkg -L of the package, once installed
#   man                         man -w of the page named like the package
#   version                     PACKAGE --version, run as installed
#   protocols                   tshark's protocols, when tshark is there
#   purge.log purge.status      apt-get purge
#   after                       dpkg-query's status of the package afterwards
#   leftovers                   files the purge left that were not on the
#                               machine before, apt's and dpkg's own records,
#                               caches and logs aside
set -euo pipefail
deb=$(realpath "$1")
out=$(realpath "$2")
package=$(dpkg-deb --field "$deb" Package)

view=$(mktemp -d "${TMPDIR:-/tmp}/tesk-apt-sandbox.XXXXXX")
trap 'umount -R "$view" 2>/dev/null; rmdir "$view"' EXIT
mount -t tmpfs tmpfs "$view"
mkdir -p "$view/upper" "$view/work" "$view/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$view/upper,workdir=$view/work" "$view/root"
for d in proc sys dev dev/pts; do
  mount --bind "/$d" "$view/root/$d"
done
mkdir -p "$view/root/tmp/tesk-deb"
cp "$deb" "$view/root/tmp/tesk-deb/"
inside() { chroot "$view/root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

status=0
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "/tmp/tesk-deb/${deb##*/}" >"$out/install.log" 2>&1 || status=$?
echo "$status" >"$out/install.status"
inside dpkg -L "$package" >"$out/files" 2>&1 || true
inside man -w "$package" >"$out/man" 2>&1 || true
inside timeout 30 "$package" --version >"$out/version" 2>&1 </dev/null || true
if inside sh -c 'command -v tshark' >/dev/null 2>&1; then
  inside timeout 60 tshark -G protocols >"$out/protocols" 2>/dev/null || true
fi

status=0
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y "$package" >"$out/purge.log" 2>&1 ||
  status=$?
echo "$status" >"$out/purge.status"
inside dpkg-query -W -f='${Status}\n' "$package" >"$out/after" 2>&1 || true

# The upper layer holds every file written since the overlay was made: a
# file there that the real root lacks is new, and after the purge it is a
# leftover. Files that existed before (caches the triggers rebuilt) are not.
(cd "$view/upper" && find . \( -type f -o -type l \) -printf '%P\n') |
  grep -Ev '^(var/lib/(dpkg|apt|ucf)|var/cache|var/log|tmp)/' |
  while IFS= read -r f; do
    [ -e "/$f" ] || [ -L "/$f" ] || echo "/$f"
  done >"$out/leftovers"
