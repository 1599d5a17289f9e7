#!/usr/bin/env bash
# The end of the package's life on the machine: kvremove started as
# "Programs and Features" starts it, Uninstall pressed; it closes the panel,
# removes the package and leaves kvsweep to take the folder. What is gone
# and what stays by design is listed beside the shots.
#
#   tools/demo/uninstall_shots.sh KVMACHINE SHOTS_DIR
#
# KV_MACHINE names the machine (64-bit Windows); the panel runs.
# Shots: SHOTS_DIR/uninstall-ready.png, uninstall-screen-after.png, and the
# checks in SHOTS_DIR/uninstall-checks.txt.
set -euo pipefail

kvmachine="$1"
shots="$2"
kv() { "$kvmachine" "$@"; }
source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

folder='C:\Program Files (x86)\KVN 72xx Audio'
host_folder="$KV_MACHINE/drive_c/Program Files (x86)/KVN 72xx Audio"

kv run --admin "$folder\\kvremove.exe" >"$shots/../kvremove.out" 2>&1 &
remover=$!
wait_for_state kvremove UninstallBitBtn 'enabled=1' 60
kv screenshot kvremove "$shots/uninstall-ready.png"
echo "   $shots/uninstall-ready.png"
kv click kvremove UninstallBitBtn
wait "$remover"
for _ in $(seq 300); do [ -e "$host_folder" ] || break; sleep 0.1; done
kv screenshot --screen "$shots/uninstall-screen-after.png"
echo "   $shots/uninstall-screen-after.png"

checks="$shots/uninstall-checks.txt"
# "gone" when the command fails (nothing found), else "STILL THERE".
gone() {
  local what="$1"; shift
  if "$@" >/dev/null 2>&1; then echo "STILL THERE  $what"; else echo "gone         $what"; fi
}
kept() {
  local what="$1"; shift
  if "$@" >/dev/null 2>&1; then echo "kept         $what"; else echo "MISSING      $what"; fi
}
{
  gone "the install folder" test -e "$host_folder"
  gone "the panel's window" bash -c "'$kvmachine' windows | grep -q TAudioMainForm"
  gone "the tray icon" bash -c "'$kvmachine' tray | grep -q kvpanel"
  gone "the Start menu folder" bash -c "ls '$KV_MACHINE/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KVN 72xx Audio'"
  gone "the desktop shortcut" bash -c "ls '$KV_MACHINE'/drive_c/Users/*/Desktop/'KVN 72xx Audio Panel.lnk'"
  gone "the uninstall entry" kv reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\KVN72xxAudioExt' /reg:32
  gone "the Run entry kvpanel" kv reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v kvpanel /reg:32
  gone "the filter on the headset" bash -c "'$kvmachine' device dump | grep -q 'filter KvFilt loaded'"
  kept "the filter driver's file and service key (left by design)" \
    kv reg query 'HKLM\SYSTEM\CurrentControlSet\Services\KvFilt' /v ImagePath
  kept "the package's settings key" kv reg query 'HKLM\SOFTWARE\KVN 72xx Software' /reg:32
} >"$checks"
sed 's/^/   /' "$checks"
! grep -qE '^(STILL THERE|MISSING)' "$checks"
