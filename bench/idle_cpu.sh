#!/usr/bin/env bash
# How much of a core idle windowed programs and the machine's daemon use.
#   bench/idle_cpu.sh [BIN_DIR] [SECONDS]
# On a fresh machine with the package installed from BIN_DIR/../dist and the
# headset plugged in (offscreen, real time), it measures one at a time: the
# control panel the logon started ("-serviceboot": its window in the tray),
# the panel started as the service does ("-servicestart": its skinned window
# shown), and gui_loop_app with a 20 ms timer on the model's loop and on
# Qt's, and without one on Qt's. For each it reports the program's and the
# daemon's CPU time over SECONDS (20) as a share of one core, read from
# /proc/PID/stat, and how often their threads woke. Goal for the panel:
# under 0.5 % of a core; with the virtual 7.1 speakers turning (7ch1-EN and
# CW clicked, a tick every 20 ms) under 2 %. BIN_DIR defaults to
# build-release/bin. With KV_BENCH_RESULTS set, the panel's three shares
# are also added to that file, one "NAME PERCENT" a line.
set -euo pipefail

bin=$(cd "${1:-build-release/bin}" && pwd)
seconds=${2:-20}
source "$(dirname "${BASH_SOURCE[0]}")/installed_panel.sh"
require_built idle_cpu kvmachine kvmachined gui_loop_app
scratch_machine idle

echo "idle_cpu: installing the package on a fresh machine"
install_package "$bin/../dist"
mkdir -p "$KV_MACHINE/drive_c/Tools"
cp "$bin/gui_loop_app" "$KV_MACHINE/drive_c/Tools/gui_loop_app.exe"

# User and system time of a process in clock ticks (fields 14 and 15; the
# command name before them is cut off, as it may hold spaces).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# How often the process's threads have been switched in so far: the times
# they woke, give or take preemptions.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { sum += $2 } END { print sum }'
}

hz=$(getconf CLK_TCK)
printf '%-48s %20s %20s\n' "over ${seconds} s" "program: core, wakes/s" "daemon: core, wakes/s"

# Measures the running program PID and the daemon, then ends the program;
# the program's share goes to $KV_BENCH_RESULTS as RESULT, when given.
measure() {
  local label=$1 pid=$2 result=${3:-}
  local daemon
  daemon=$(daemon_pid)
  sleep 1  # past the start
  local program_ticks daemon_ticks program_switches daemon_switches
  program_ticks=$(ticks "$pid")
  daemon_ticks=$(ticks "$daemon")
  program_switches=$(switches "$pid")
  daemon_switches=$(switches "$daemon")
  sleep "$seconds"
  program_ticks=$(($(ticks "$pid") - program_ticks))
  daemon_ticks=$(($(ticks "$daemon") - daemon_ticks))
  program_switches=$(($(switches "$pid") - program_switches))
  daemon_switches=$(($(switches "$daemon") - daemon_switches))
  awk -v label="$label" -v hz="$hz" -v s="$seconds" -v pt="$program_ticks" -v dt="$daemon_ticks" \
    -v ps="$program_switches" -v ds="$daemon_switches" \
    'BEGIN { printf "%-48s %8.2f %% %9.1f %8.2f %% %9.1f\n", label, 100 * pt / hz / s, ps / s, 100 * dt / hz / s, ds / s }'
  if [ -n "$result" ] && [ -n "${KV_BENCH_RESULTS:-}" ]; then
    awk -v name="$result" -v hz="$hz" -v s="$seconds" -v pt="$program_ticks" \
      'BEGIN { printf "%s %.3f\n", name, 100 * pt / hz / s }' >>"$KV_BENCH_RESULTS"
  fi
  end_program "$pid"
}

# Starts a program of the machine with `kvmachine run ARGS...`, measures
# it once it shows a window of CLASS (and TITLE), then ends it; RESULT as
# for measure ("" for none).
measure_started() {
  local label=$1 result=$2 class=$3 title=$4
  shift 4
  "$bin/kvmachine" run "$@" >/dev/null &
  local run=$!
  local pid
  if [ "$class" = TAudioMainForm ]; then pid=$(panel_pid); else pid=$(window_pid "$class" "$title"); fi
  measure "$label" "$pid" "$result"
  wait "$run"
}

measure "kvpanel at logon (-serviceboot, in the tray)" "$(boot_to_panel)" idle_panel_tray_pct
panel='C:\Program Files (x86)\KVN 72xx Audio\kvpanel.exe'
measure_started "kvpanel -servicestart (window shown)" idle_panel_window_pct TAudioMainForm "" "$panel" -servicestart
"$bin/kvmachine" run "$panel" -servicestart >/dev/null &
run=$!
pid=$(panel_pid)
for control in PageVirtual7p1Label VirtualEnableImage VirtualClockwiseImage; do kv click kvpanel "$control" >/dev/null; done
measure "kvpanel, virtual 7.1 speakers turning" "$pid" idle_panel_turning_pct
wait "$run"
tools='C:\Tools\gui_loop_app.exe'
measure_started "gui_loop_app --timer 20 (model loop)" "" TApplication gui_loop_app "$tools" --timer 20
measure_started "gui_loop_app --qt --timer 20 (Qt loop)" "" TApplication gui_loop_app "$tools" --qt --timer 20
measure_started "gui_loop_app --qt (Qt loop, no timer)" "" TApplication gui_loop_app "$tools" --qt
