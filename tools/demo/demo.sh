#!/usr/bin/env bash
# The package's life on a simulated PC: a fresh 64-bit Windows 10 machine
# (1920x1080) with the headset plugged in gets the setup program from the
# built setup folder; kvinstall runs (on the display when there is one,
# otherwise clicked through by automation, with screenshots of its pages);
# the machine restarts; then a summary shows what is installed and running,
# and the control panel that the logon started is shown: on the display, or
# without one as a tour: shot page by page in two skins and two languages
# (tools/demo/panel_shots.sh), used (a preset, 7.1 turned, ENC on, the
# LEDs set), its settings saved as a profile, and the package uninstalled;
# OUT_DIR/index.html shows the tour's shots in order (tools/demo/tour_page.sh).
#
#   tools/demo/demo.sh BUILD_DIR OUT_DIR [LANGUAGE]
#
# LANGUAGE is the wizard's language list entry to choose (default Deutsch:
# the wizard preselects English, and the shot after the choice should show
# a change). The panel's Language menu names the languages the same way.
set -euo pipefail

build="$(realpath "$1")"
out="$(realpath -m "$2")"
language="${3:-Deutsch}"
kvmachine="$build/bin/kvmachine"
machine="$out/machine"
shots="$out/screenshots"

step() { printf '\n== %s\n' "$*"; }
kv() { "$kvmachine" "$@"; }

source "$(dirname "${BASH_SOURCE[0]}")/wait_for_state.sh"

shot() {
  kv screenshot kvinstall "$shots/$1.png" --form MainForm
  echo "   $shots/$1.png"
}

step "A fresh machine: Windows 10 64-bit, 1920x1080, in $machine"
mkdir -p "$out"
rm -rf "$shots"
mkdir -p "$shots"
# A machine left running by a look around after the last demo ends first,
# daemon included (it leaves a few seconds after its last program): it
# would outlive the folder made anew and, ending later, take the new
# daemon's socket with it.
if [ -f "$machine/machine.ini" ]; then
  KV_MACHINE="$machine" kv shutdown || true
  for _ in $(seq 300); do
    daemon="$(cat "$machine/run/kvmachined.running" 2>/dev/null)" || break
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
  done
fi
# The clock runs four times as fast as real time: kvremove gives the panel
# 100 ms of machine time to answer its exit message, and the panel's window
# answers within 10 ms of real time.
kv new "$machine" --os win10-x64 --screen 1920x1080 --dpi 96 --time-scale 0.25 --force --no-headset
export KV_MACHINE="$machine"

step "Plugging in the headset"
kv plug
kv device dump | grep -E '^(device|  node) .*7A3C' || kv device dump | head -5

step "The setup folder (build/dist) copied to C:\\Setup"
cp -r "$build/dist" "$machine/drive_c/Setup"
ls "$machine/drive_c/Setup"

installer_log="$out/kvinstall.out"
if [ -n "${DISPLAY:-}" ]; then
  step "Running kvinstall on your display: choose a language, Next, then Finish"
  kv run --admin 'C:\Setup\kvinstall.exe' || true
else
  step "Running kvinstall (no display: automation clicks it as a person would)"
  export QT_QPA_PLATFORM=offscreen
  kv run --admin 'C:\Setup\kvinstall.exe' >"$installer_log" 2>&1 &
  installer=$!
  wait_for_state kvinstall Notebook 'page="Language"'
  kv screenshot kvinstall "$shots/background.png" --form BackgroundForm
  shot 1-language
  if kv ui kvinstall state ComboBox | grep -qF "text=\"$language\""; then
    echo "   $language is preselected: the next shot shows no change"
  fi
  echo "   choosing $language"
  kv ui kvinstall select ComboBox "$language"
  wait_for_state kvinstall ComboBox "text=\"$language\""
  shot 1-language-chosen
  kv click kvinstall NextBitBtn
  # The security-software tip comes once, before the installation starts.
  for _ in $(seq 50); do
    if tip="$(kv ui kvinstall dialog 2>/dev/null)"; then
      echo "   tip: $tip"
      kv ui kvinstall answer ok
      kv click kvinstall NextBitBtn
      break
    fi
    kv ui kvinstall state Notebook | grep -qF 'page="InstallPage"' && break
    sleep 0.1
  done
  wait_for_state kvinstall Notebook 'page="InstallPage"'
  shot 2-installing
  wait_for_state kvinstall Notebook 'page="FinishPage"'
  shot 3-finish
  restarted_by_setup=no
  if kv ui kvinstall state RebootRadioButton | grep -qF 'checked=1'; then
    echo "   restart selected: Finish restarts the machine"
    restarted_by_setup=yes
  else
    echo "   no restart selected: Finish starts the control panel"
  fi
  # The whole screen as the user sees it: every shown window in its place,
  # the wizard framed and titled above its background.
  kv screenshot --screen "$shots/screen.png"
  echo "   $shots/screen.png"
  kv click kvinstall FinishBitBtn
  wait "$installer" || true
fi

if [ "${restarted_by_setup:-no}" = yes ]; then
  step "The machine restarted (the wizard's Finish)"
else
  step "Restarting the machine"
  kv reboot
fi
# At logon the Run entry's "-boot" start asks the service for the panel (196).
for _ in $(seq 300); do
  kv log --grep 'Tunehost: control 196' | grep -q . && break
  sleep 0.1
done

step "Summary"
echo "-- registry: HKLM\\SOFTWARE\\KVN 72xx Software (32-bit view)"
kv reg query 'HKLM\SOFTWARE\KVN 72xx Software' /reg:32 || true
echo "-- registry: services, uninstall entry, Run entry"
kv reg query 'HKLM\SYSTEM\CurrentControlSet\Services\KvFilt' /v ImagePath || true
kv reg query 'HKLM\SYSTEM\CurrentControlSet\Services\Tunehost' /v ImagePath || true
kv reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\KVN72xxAudioExt' /reg:32 || true
kv reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /reg:32 || true
echo "-- files"
(cd "$machine/drive_c" &&
  ls -d "Windows/System32/drivers/KvFilt.sys" "Windows/System32/Tunehost.exe" \
    "Windows/SysWOW64/Windows6.1-KB3033929-x64.msu" 2>&1 || true)
(cd "$machine/drive_c/Program Files (x86)/KVN 72xx Audio" && find . -maxdepth 2 | sort | head -40)
echo "-- shortcuts"
(cd "$machine/drive_c" && find ProgramData/Microsoft/Windows/Start\ Menu Users/*/Desktop -name '*.lnk' | sort)
echo "-- the headset after the restart"
kv device dump | grep -E 'filter|UsbAudioExtension' || true
echo "-- the debug log: installation steps, the restart, the service and the panel"
# (An existing folder counts as a failure in the copy's trace, so those lines are left out.)
kv log --grep 'Install STEP|\*{5}|restart:|Tunehost: (control|run)|ControlTheService|ParamStr\(1\)' |
  grep -v 'Create Directory FAIL' | tail -40
echo "-- windows"
kv windows

if [ -n "${DISPLAY:-}" ]; then
  step "The control panel on your display"
  # The logon start minimises it; a double click on its tray icon brings it up.
  kv ui kvpanel forms >/dev/null
  kv tray dblclick kvpanel
  echo "   Its tray icon's menu (right button) switches language and skin and closes it."
  if [ -t 0 ]; then
    read -r -p "   Press Enter to end the demo. "
  else
    echo "   The demo ends when the panel does (Close in its tray menu)."
    while kv windows | grep -q TAudioMainForm; do sleep 1; done
  fi
else
  step "The control panel: every page in two skins and two languages"
  second_language="$language"
  [ "$second_language" = English ] && second_language=Deutsch
  "$(dirname "${BASH_SOURCE[0]}")/panel_shots.sh" "$kvmachine" "$shots" "$second_language"
  step "The equalizer: a preset shaped on the panel, and what the headset makes of it"
  "$(dirname "${BASH_SOURCE[0]}")/sound_shots.sh" "$kvmachine" "$shots"
  step "Virtual 7.1 and the microphone: the speakers turning, the level meter hearing a tone"
  "$(dirname "${BASH_SOURCE[0]}")/motion_shots.sh" "$kvmachine" "$shots"
  step "Noise cancelling, a voice, and the lighting as a page (Ember) and as a dialog (Graphite)"
  "$(dirname "${BASH_SOURCE[0]}")/voice_light_shots.sh" "$kvmachine" "$shots"
  step "A profile: everything set so far saved with the Save button"
  "$(dirname "${BASH_SOURCE[0]}")/profile_shots.sh" "$kvmachine" "$shots"
  step "Uninstalling: kvremove, and what it leaves on the machine"
  "$(dirname "${BASH_SOURCE[0]}")/uninstall_shots.sh" "$kvmachine" "$shots"
  step "The tour's page"
  "$(dirname "${BASH_SOURCE[0]}")/tour_page.sh" "$out"
fi

echo
echo "Screenshots: $shots"
[ -f "$out/index.html" ] && echo "The tour, shot by shot: $out/index.html"
echo "The machine stays in $machine; look around with KV_MACHINE=$machine $kvmachine ..."
# Nothing of the machine keeps running after the demo; `kvmachine reboot`
# starts it again.
kv shutdown
