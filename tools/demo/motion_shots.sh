#!/usr/bin/env bash
# The two pages where things move, shown: on the virtual 7.1 page a person
# switches 7.1 on and lets the speakers turn clockwise; on the microphone
# page the machine's microphone hears a tone and the level meter shows it.
#
#   tools/demo/motion_shots.sh KVMACHINE SHOTS_DIR
#
# KV_MACHINE names the machine; the panel's window is shown.
# Shots: SHOTS_DIR/sound-virtual71-rotated.png and sound-microphone-level.png.
set -euo pipefail

kvmachine="$1"
shots="$2"
kv() { "$kvmachine" "$@"; }
source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

echo "   the virtual 7.1 page, its speakers turned clockwise for a second and a half"
kv click kvpanel PageVirtual7p1Label
wait_for_state kvpanel VirtualResetImage 'visible=1' 30
kv click kvpanel VirtualEnableImage
wait_for_state kvpanel VirtualEnableImage 'ToggleDown' 30
kv click kvpanel VirtualClockwiseImage
sleep 1.5
kv click kvpanel VirtualClockwiseImage  # held still, so the shot and the chip agree
wait_for_state kvpanel VirtualClockwiseImage 'Up' 30
kv screenshot kvpanel "$shots/sound-virtual71-rotated.png" --form AudioMainForm
echo "   $shots/sound-virtual71-rotated.png"
echo "   the speakers as the headset got them (distance/angle in radians):"
kv device dump | grep -E '^ *sdk (speakers|switches)' | sed 's/^ */   /'

echo "   the microphone page while the microphone hears a 440 Hz tone"
kv mic-signal tone 440
kv click kvpanel PageMicLabel
wait_for_state kvpanel MicBoostImage 'visible=1' 30
for _ in $(seq 100); do
  kv ui kvpanel state MicProgressImage | grep -qE ' width=([1-9][0-9]*) ' && break
  sleep 0.1
done
kv screenshot kvpanel "$shots/sound-microphone-level.png" --form AudioMainForm
echo "   $shots/sound-microphone-level.png ($(kv ui kvpanel state MicProgressImage | grep -oE ' width=[0-9]+' | tr -d ' '))"
kv mic-signal silence
