#!/usr/bin/env bash
# The tour's one-page summary: the shots of the package's life on the demo
# machine in order, a line each saying what it shows, then every other shot
# the demo took.
#
#   tools/demo/tour_page.sh OUT_DIR
#
# Reads OUT_DIR/screenshots/, writes OUT_DIR/index.html.
set -euo pipefail

out="$1"
shots="$out/screenshots"
page="$out/index.html"

# Each step: its shot and what the shot proves.
tour=(
  "1-language-chosen.png|A fresh 64-bit Windows 10 PC with the headset: kvinstall asks for the language, here the one chosen."
  "2-installing.png|The installation runs: files, filter driver, service, shortcuts, registry."
  "3-finish.png|Finish with the restart selected: the machine restarts into the installed package."
  "panel-after-restart.png|After the restart the logon had the service start the panel; brought out of its tray icon, it is on the screen in the wizard's language with the headset active."
  "sound-equalizer-preset.png|Preset S2 shaped by dragging the band sliders, EQ on: the headset's band registers follow."
  "sound-equalizer-response.png|The headset's frequency response with that preset (bass and treble up, the middle down)."
  "sound-virtual71-rotated.png|Virtual 7.1 on and the layout turned clockwise: the headset got the eight speakers' new places."
  "sound-microphone-level.png|The microphone page hears a 440 Hz tone: the level meter is up."
  "feature-noise-cancelling-on.png|Noise cancelling on: the headset's ENC switch is on."
  "feature-voice-changer-voice2.png|The voice changer on with its second voice: the headset got its pitch."
  "feature-lighting-ember-page.png|The LEDs set on Ember's lighting page: breathe, its swatch coloured orange."
  "feature-lighting-graphite-dialog.png|Under Graphite the Lighting tab opens the LED dialog: rainbow chosen."
  "profile-saved.png|All of it saved as the profile Tour.ini through the Save button's file dialog: its S2 is the preset shown (<a href=\"screenshots/profile-Tour.ini\">the file</a>)."
  "uninstall-ready.png|kvremove, started as Programs and Features starts it, ready to uninstall."
  "uninstall-screen-after.png|After the uninstall the screen holds no window: the panel was closed; its folder, shortcuts, tray icon, entries and the headset's filter are gone (<a href=\"screenshots/uninstall-checks.txt\">the checks</a>)."
)

escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$1"; }

{
  cat <<'HEAD'
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>KVN 72xx Audio: the tour</title>
<style>
body { font-family: sans-serif; margin: 2em; max-width: 1100px; }
li { margin-bottom: 1.5em; }
img { max-width: 100%; border: 1px solid #ccc; display: block; margin-top: .4em; }
.missing { color: #a00; }
ul.more { columns: 2; }
</style></head><body>
<h1>KVN 72xx Audio: the life of the package on one PC</h1>
<p>Made by <code>./kv demo</code> on a simulated Windows 10 PC with the headset: install, restart, the panel's pages, a profile saved, uninstall.</p>
<ol>
HEAD
  declare -A inTour=()
  for step in "${tour[@]}"; do
    file="${step%%|*}"
    inTour[$file]=1
    if [ -f "$shots/$file" ]; then
      printf '<li>%s<a href="screenshots/%s"><img src="screenshots/%s" alt="%s"></a></li>\n' \
        "${step#*|}" "$file" "$file" "$file"
    else
      printf '<li>%s <span class="missing">(no shot: %s)</span></li>\n' "${step#*|}" "$(escape "$file")"
    fi
  done
  echo '</ol>'
  echo '<h2>Every other shot</h2><p>Each page in two skins and two languages, the wizard and the screen.</p><ul class="more">'
  for path in "$shots"/*.png; do
    file="$(basename "$path")"
    [ -n "${inTour[$file]:-}" ] && continue
    printf '<li><a href="screenshots/%s">%s</a></li>\n' "$file" "$(escape "$file")"
  done
  echo '</ul></body></html>'
} >"$page"
echo "   $page"
