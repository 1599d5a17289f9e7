#!/usr/bin/env bash
# What the equalizer does, shown: on the panel's equalizer page a person
# shapes preset S2 (bass and treble up, the middle down) and switches the
# equalizer on; the page is shot, and the headset's frequency response as the
# simulator applies it to what the machine plays is printed and drawn.
#
#   tools/demo/sound_shots.sh KVMACHINE SHOTS_DIR
#
# KV_MACHINE names the machine; the panel's window is shown.
# Shots: SHOTS_DIR/sound-equalizer-preset.png and sound-equalizer-response.png.
set -euo pipefail

kvmachine="$1"
shots="$2"
kv() { "$kvmachine" "$@"; }
source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

echo "   the equalizer page in Graphite, preset S2 shaped by dragging its sliders"
kv ui kvpanel menu Graphite
wait_for_state kvpanel MainFormImage '\Graphite\MainForm' 30
kv click kvpanel PageEQLabel
wait_for_state kvpanel EQResetImage 'visible=1' 30
kv click kvpanel EQS2Image
# Rows from where the preset puts each band: up is a boost, down a cut.
for band in "60 -50" "300 -25" "1200 30" "3600 -20" "12000 -45"; do
  read -r hz dy <<<"$band"
  kv drag kvpanel "EQ${hz}HzSliderImage" 0 "$dy"
done
# The panel answers this once it has carried out the drags before it.
kv ui kvpanel state AudioMainForm >/dev/null
# EQ-EN on, unless the preset has it on already.
kv ui kvpanel state EQEQENImage | grep -q 'ToggleDown' || kv click kvpanel EQEQENImage
wait_for_state kvpanel EQEQENImage 'ToggleDown' 30
kv screenshot kvpanel "$shots/sound-equalizer-preset.png" --form AudioMainForm
echo "   $shots/sound-equalizer-preset.png"
echo "   the headset's registers and response:"
kv device dump | grep -E 'register 0x01(2[0-9]|00) |sdk switches' | sed 's/^/   /'
kv device response --png "$shots/sound-equalizer-response.png" | sed 's/^/   /'
echo "   $shots/sound-equalizer-response.png"
