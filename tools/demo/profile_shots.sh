#!/usr/bin/env bash
# The settings made on the panel kept as a profile: the equalizer page is
# shown, the Save button's file dialog is answered with "Tour.ini" in the
# folder it opens in, and the saved file is copied beside the shots.
#
#   tools/demo/profile_shots.sh KVMACHINE SHOTS_DIR
#
# KV_MACHINE names the machine; the panel's window is shown, in English.
# Shots: SHOTS_DIR/profile-saved.png, and the profile as SHOTS_DIR/profile-Tour.ini.
set -euo pipefail

kvmachine="$1"
shots="$2"
kv() { "$kvmachine" "$@"; }
source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

kv click kvpanel PageEQLabel
wait_for_state kvpanel EQResetImage 'visible=1' 30
echo "   Save, and the file dialog answered with Tour.ini"
kv click kvpanel Menu1Label
dialog=""
for _ in $(seq 100); do dialog="$(kv ui kvpanel dialog 2>/dev/null)" && break; sleep 0.1; done
folder="$(sed -n 's/.* folder="\([^"]*\)".*/\1/p' <<<"$dialog")"
[ -n "$folder" ] || { echo "demo: the Save button opened no file dialog: $dialog" >&2; exit 1; }
kv ui kvpanel answer ok "$folder\\Tour.ini" >/dev/null
# The host path of the machine's C:\... file.
profile="$KV_MACHINE/drive_c/$(tr '\\' / <<<"${folder:3}")/Tour.ini"
for _ in $(seq 100); do [ -s "$profile" ] && break; sleep 0.1; done
kv ui kvpanel state AudioMainForm >/dev/null  # answered once the save is done
cp "$profile" "$shots/profile-Tour.ini"
kv screenshot kvpanel "$shots/profile-saved.png" --form AudioMainForm
echo "   $shots/profile-saved.png ($folder\\Tour.ini, copied to $shots/profile-Tour.ini)"
echo "   its equalizer: $(grep -E '^(S2|EQEN)=' "$profile" | tr '\r\n' '  ')"
