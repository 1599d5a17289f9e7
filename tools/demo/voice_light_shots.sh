#!/usr/bin/env bash
# The pages a person sets up rather than looks at: noise cancelling switched
# on, a voice chosen on the voice changer, and the lighting in both of its
# forms: Ember's lighting page with an effect chosen and a swatch coloured,
# and Graphite's LED dialog, which its Lighting tab opens instead.
#
#   tools/demo/voice_light_shots.sh KVMACHINE SHOTS_DIR
#
# KV_MACHINE names the machine; the panel's window is shown, in English.
# Shots: SHOTS_DIR/feature-noise-cancelling-on.png,
# feature-voice-changer-voice2.png, feature-lighting-ember-page.png and
# feature-lighting-graphite-dialog.png.
set -euo pipefail

kvmachine="$1"
shots="$2"
kv() { "$kvmachine" "$@"; }
source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

down() { kv ui kvpanel state "$1" | grep -q 'Down'; }
# A switch picture clicked until it shows its Down picture.
switch_on() {
  down "$1" || kv click kvpanel "$1"
  wait_for_state kvpanel "$1" 'Down' 30
}
shot() {
  kv screenshot kvpanel "$shots/$1.png" --form "$2"
  echo "   $shots/$1.png"
}
sdk_line() { kv device dump | grep -E "^ *sdk $1" | head -1 | sed 's/^ */   /'; }

echo "   skin Ember (menu Skin)"
kv ui kvpanel menu Ember
wait_for_state kvpanel MainFormImage '\Ember\MainForm' 30

echo "   noise cancelling on"
kv click kvpanel PageENCLabel
wait_for_state kvpanel ENCFunctionImage 'visible=1' 30
switch_on ENCFunctionImage
shot feature-noise-cancelling-on AudioMainForm

echo "   the voice changer on, with its second voice"
kv click kvpanel PageVMEffectLabel
wait_for_state kvpanel VMFunctionImage 'visible=1' 30
switch_on VMFunctionImage
kv click kvpanel VMEffect2Image
wait_for_state kvpanel VMEffect2Image 'Down' 30
shot feature-voice-changer-voice2 AudioMainForm
echo "   what the headset got:"
sdk_line switches

echo "   Ember's lighting page: breathe chosen, its swatch coloured orange"
kv click kvpanel PageLEDLabel
wait_for_state kvpanel Color01Shape 'visible=1' 30
kv click kvpanel ColorBreatheCheckImage
wait_for_state kvpanel ColorBreatheCheckImage 'Down' 30
kv click kvpanel ColorBreatheShape
for _ in $(seq 100); do kv ui kvpanel dialog >/dev/null 2>&1 && break; sleep 0.1; done
kv ui kvpanel answer ok '$000080FF' >/dev/null
wait_for_state kvpanel ColorBreatheShape 'brushcolor=$000080FF' 30
shot feature-lighting-ember-page AudioMainForm
echo "   what the headset got:"
sdk_line 'led master 1 '

echo "   skin Graphite (menu Skin): its Lighting tab opens the LED dialog"
kv ui kvpanel menu Graphite
wait_for_state kvpanel MainFormImage '\Graphite\MainForm' 30
kv click kvpanel PageLEDLabel
wait_for_state kvpanel LEDForm 'visible=1' 30
kv click kvpanel RadioButtonRainbow
wait_for_state kvpanel RadioButtonRainbow 'checked=1' 30
shot feature-lighting-graphite-dialog LEDForm
kv click kvpanel ButtonClose
wait_for_state kvpanel LEDForm 'visible=0' 30
