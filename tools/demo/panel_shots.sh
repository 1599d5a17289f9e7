#!/usr/bin/env bash
# The control panel that the logon started, used as a person would with no
# display: it is restored from the tray, and every page of its window is shot
# in two skins and two languages, chosen from the Skin and Language menus of
# its tray icon's menu.
#
#   tools/demo/panel_shots.sh KVMACHINE SHOTS_DIR LANGUAGE
#
# LANGUAGE is the Language menu entry of the second language (the one the
# wizard was run in); English is the first. KV_MACHINE names the machine.
# Shots: SHOTS_DIR/panel-after-restart.png, panel-<skin>-<language>-<page>.png,
# then panel-screen.png.
set -euo pipefail

kvmachine="$1"
shots="$2"
language="$3"
kv() { "$kvmachine" "$@"; }

# Each page: its shot's name, the label a person clicks, and a picture that
# only that page shows (the sign that the page is up).
pages=(
  "1-equalizer PageEQLabel EQResetImage"
  "2-3d-sound Page3DLabel D3ResetImage"
  "3-sound-field PageEffectLabel EffectButtonNonImage"
  "4-microphone PageMicLabel MicBoostImage"
  "5-virtual-7.1 PageVirtual7p1Label VirtualResetImage"
  "6-noise-cancelling PageENCLabel ENCFunctionImage"
  "7-lighting PageLEDLabel Color01Shape"
  "8-voice-changer PageVMEffectLabel VMFunctionImage"
)

source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

# An entry of the Skin or Language submenu of the tray icon's menu. The menu
# itself is not opened first: choosing an entry through automation leaves an
# open popup open, and with no one to dismiss it, it would hold up whatever
# the panel does next (a page switch waits for it).
choose_from_menu() {
  kv ui kvpanel menu "$1"
}

# A skin whose [LED] LEDPageMode is not 1 opens the lighting settings as a
# dialog instead of a page of the window.
has_lighting_page() {
  local setting='C:\Program Files (x86)\KVN 72xx Audio\Skin\'"$1"'\SkinSetting.ini'
  [ "$(kv ini get "$setting" LED LEDPageMode)" = 1 ]
}

shoot_pages() {
  local skin="$1" shown_language="$2"
  for page in "${pages[@]}"; do
    read -r name label sign <<<"$page"
    if [ "$label" = PageLEDLabel ] && ! has_lighting_page "$skin"; then
      echo "   ($skin has no lighting page: its Lighting tab opens the LED dialog)"
      continue
    fi
    kv click kvpanel "$label"
    wait_for_state kvpanel "$sign" 'visible=1' 30
    local file="$shots/panel-$skin-$shown_language-$name.png"
    kv screenshot kvpanel "$file" --form AudioMainForm
    echo "   $file"
  done
}

echo "   waiting for the panel's window"
kv ui kvpanel forms >/dev/null
# The logon start minimises the window (into the tray) at its first
# activation; before that it is hidden too, so the activation comes first.
for _ in $(seq 100); do
  kv log --grep 'kvpanel.exe FormActivate' | grep -q . && break
  sleep 0.1
done
for _ in $(seq 100); do
  kv windows | grep -qE 'TAudioMainForm .*(minimised|hidden)' && break
  sleep 0.1
done
echo "   restoring it from the tray (a double click on its icon)"
kv tray dblclick kvpanel
for _ in $(seq 100); do
  kv windows | grep -q 'TAudioMainForm .*shown' && break
  sleep 0.1
done
kv windows | grep TAudioMainForm
echo "   the headset: $(kv ui kvpanel state DeviceActiveLabel | grep -o 'caption="[^"]*"')"
# The screen as the restart left it, with the window out of the tray.
kv screenshot --screen "$shots/panel-after-restart.png"
echo "   $shots/panel-after-restart.png"

for skin in Graphite Ember; do
  echo "   skin $skin (menu Skin)"
  choose_from_menu "$skin"
  wait_for_state kvpanel MainFormImage "\\$skin\\MainForm" 30
  for shown_language in "$language" English; do
    echo "   language $shown_language (menu Language)"
    # The program handles its input in order: what comes next sees the texts.
    choose_from_menu "$shown_language"
    shoot_pages "$skin" "$shown_language"
  done
done
kv screenshot --screen "$shots/panel-screen.png"
echo "   $shots/panel-screen.png"
