#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The monitoring files the package ships: the alerting rules pass
# promtool check rules and their own promtool test rules; the systemd units
# pass systemd-analyze verify (on this build's teskctl) and carry the
# hardening a service that reads the whole LAN's datagrams should have.
#
#   monitoring_files_test.sh DATA_DIR TESKCTL PROMTOOL
#
# Exit code 77 (CTest's skip) when promtool is not installed.
set -uo pipefail
data=$1 teskctl=$2 promtool=$3

if ! command -v "$promtool" >/dev/null 2>&1; then
  echo "SKIPPED: promtool is not installed (Debian package prometheus)."
  exit 77
fi

failures=0
pass() {
  local name=$1
  shift
  local out
  if out=$("$@" 2>&1); then
    echo "ok   $name"
  else
    echo "FAIL $name:"
    echo "$out" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}

pass "promtool check rules" "$promtool" check rules "$data/tesk-alerts.yml"
pass "promtool test rules" bash -c 'cd "$1" && "$2" test rules tesk-alerts.test.yml' _ \
  "$data" "$promtool"

# unit|key=value it must hold
wanted=(
  'teskctl-exporter.service|DynamicUser=yes'
  'teskctl-exporter.service|ProtectSystem=strict'
  'teskctl-exporter.service|ProtectHome=yes'
  'teskctl-exporter.service|NoNewPrivileges=yes'
  'teskctl-exporter.service|CapabilityBoundingSet='
  'teskctl-exporter.service|PrivateDevices=yes'
  'teskctl-exporter.service|RestrictAddressFamilies=AF_INET AF_UNIX AF_NETLINK'
  'teskctl-exporter.service|SystemCallFilter=@system-service'
  'teskctl-exporter.service|MemoryDenyWriteExecute=yes'
  'teskctl-metrics.service|ProtectSystem=strict'
  'teskctl-metrics.service|ReadWritePaths=/var/lib/prometheus/node-exporter'
  'teskctl-metrics.service|NoNewPrivileges=yes'
  'teskctl-metrics.service|Type=oneshot'
  'teskctl-metrics.timer|OnUnitActiveSec=1min'
)
for entry in "${wanted[@]}"; do
  unit=${entry%%|*} line=${entry#*|}
  pass "$unit holds $line" grep -qxF "$line" "$data/$unit"
done
pass "the exporter only listens on this machine by default" \
  grep -qF 'TESKCTL_EXPORTER_ARGS=--listen 127.0.0.1:' "$data/teskctl-exporter.service"

if command -v systemd-analyze >/dev/null 2>&1; then
  units=$(mktemp -d)
  trap 'rm -rf "$units"' EXIT
  for f in teskctl-exporter.service teskctl-metrics.service teskctl-metrics.timer; do
    sed "s|/usr/bin/teskctl|$teskctl|" "$data/$f" >"$units/$f"
  done
  # The metrics service runs as the user of the node exporter's folder,
  # which is there only where Prometheus is installed.
  pass "systemd-analyze verify" bash -c 'cd "$1" && systemd-analyze verify --man=no ./*.service ./*.timer' _ "$units"
else
  echo "note: systemd-analyze is not installed; the units were not verified"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
