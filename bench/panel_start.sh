#!/usr/bin/env bash
# How long the control panel takes from its process start to the first
# painted frame of its main window, against a plain Qt program that shows
# one picture (bench/first_picture), in the same run.
#   bench/panel_start.sh [BIN_DIR] [RUNS]
# On a fresh machine with the package installed from BIN_DIR/../dist and the
# headset plugged in, offscreen, each program is started RUNS times (11)
# through `kvmachine run`, the two taking turns: the panel as the service
# starts it ("-servicestart", its window shown), the yardstick with the
# skin's main picture. Each reports its first frame on standard error
# (KV_REPORT_FIRST_FRAME, ui/qt/first_frame.h); the time from the start of
# `kvmachine run` to that line is taken, so both include the machine's
# start of a program alike. Prints the medians and their ratio (goal: at
# most 1.5). With KV_BENCH_RESULTS set, the two medians are also added to
# that file as "panel_start_ms VALUE" and "first_picture_ms VALUE".
set -euo pipefail

bin=$(cd "${1:-build-release/bin}" && pwd)
runs=${2:-11}
source "$(dirname "${BASH_SOURCE[0]}")/installed_panel.sh"
require_built panel_start kvmachine kvmachined first_picture
scratch_machine start

echo "panel_start: installing the package on a fresh machine"
install_package "$bin/../dist"
end_program "$(boot_to_panel)"  # the panel the logon started; each run starts its own

panel='C:\Program Files (x86)\KVN 72xx Audio\kvpanel.exe'
yardstick='C:\Tools\first_picture.exe'
mkdir -p "$KV_MACHINE/drive_c/Tools"
cp "$bin/first_picture" "$KV_MACHINE/drive_c/Tools/first_picture.exe"
skin="$KV_MACHINE/drive_c/Program Files (x86)/KVN 72xx Audio/Skin/1920x1080/Graphite"
# A plain Linux program: it is given the picture's host path.
picture="$KV_MACHINE/drive_c/Tools/MainForm.bmp"
cp "$skin/MainForm.bmp" "$picture"

# Milliseconds from starting `kvmachine run ARGS...` until the program
# writes "first frame WINDOW"; then the program is ended.
first_frame_ms() {
  local window=$1 start line pid
  shift
  start=$EPOCHREALTIME
  exec {frames}< <(KV_REPORT_FIRST_FRAME=1 "$bin/kvmachine" run "$@" 2>&1 >/dev/null)
  pid=$!
  while IFS= read -r -t 30 line <&"$frames"; do  # a program that never paints fails the run
    [ "$line" = "first frame $window" ] && break
  done
  local end=$EPOCHREALTIME
  [ "$line" = "first frame $window" ] || { echo "panel_start: $1 showed no frame of $window" >&2; exit 1; }
  kv send-message WM_KVN72xxAPP_EXIT >/dev/null
  cat <&"$frames" >/dev/null
  exec {frames}<&-
  wait "$pid" 2>/dev/null || true
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", (e - s) * 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

panel_times=()
yardstick_times=()
for run in $(seq "$runs"); do
  panel_times+=("$(first_frame_ms AudioMainForm "$panel" -servicestart)")
  yardstick_times+=("$(first_frame_ms FirstPicture "$yardstick" "$picture" --quit-after-first-frame)")
  echo "  run $run: panel ${panel_times[-1]} ms, first_picture ${yardstick_times[-1]} ms"
done
panel_median=$(printf '%s\n' "${panel_times[@]}" | median)
yardstick_median=$(printf '%s\n' "${yardstick_times[@]}" | median)
awk -v p="$panel_median" -v y="$yardstick_median" -v n="$runs" 'BEGIN {
  printf "start to first frame, median of %d (offscreen, headset plugged in):\n", n
  printf "  %-46s %8.1f ms\n", "kvpanel -servicestart (installed, skinned)", p
  printf "  %-46s %8.1f ms\n", "first_picture (Qt, one picture)", y
  printf "  %-46s %8.2f (goal <= 1.5)\n", "ratio", p / y
}'
if [ -n "${KV_BENCH_RESULTS:-}" ]; then
  printf 'panel_start_ms %s\nfirst_picture_ms %s\n' "$panel_median" "$yardstick_median" >>"$KV_BENCH_RESULTS"
fi
