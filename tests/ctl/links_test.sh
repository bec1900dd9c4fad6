#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# teskctl runs where there is no display: it links the toolkit's base
# library and nothing of its windows, nor any GUI library under them.
#   links_test.sh TESKCTL
set -uo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "FAIL readelf lists no libraries for $1" >&2
  exit 1
fi
gui=$(grep -E '^lib(wx_gtk|wx_x11|gtk|gdk|X11|cairo|pango|glib|gobject)' <<<"$needed")
if [ -n "$gui" ]; then
  echo "FAIL teskctl links GUI libraries:" >&2
  sed 's/^/  /' <<<"$gui" >&2
  exit 1
fi
if ! grep -q '^libwx_baseu' <<<"$needed"; then
  echo "FAIL teskctl does not link the toolkit's base library, so this test checks nothing" >&2
  exit 1
fi
echo "ok   teskctl links only:" $needed
