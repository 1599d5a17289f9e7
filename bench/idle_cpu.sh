#!/usr/bin/env bash
# How much of a core idle windowed programs and the machine's daemon use.
#   bench/idle_cpu.sh [BIN_DIR] [SECONDS]
# On a fresh machine it runs, one at a time: the control panel in panel mode
# (its hidden application window, no timer), and gui_loop_app with a 20 ms
# timer on the model's loop and on Qt's, and without one on Qt's. For each it
# reports the program's and the daemon's CPU time over SECONDS (20) as a share
# of one core, read from /proc/PID/stat. BIN_DIR defaults to build-release/bin.
set -euo pipefail

bin=$(cd "${1:-build-release/bin}" && pwd)
seconds=${2:-20}
for program in kvmachine kvmachined kvpanel gui_loop_app; do
  [ -x "$bin/$program" ] || { echo "idle_cpu: $bin/$program is not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kv-idle-XXXXXX)
machine=$work/machine
export KV_MACHINE=$machine
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
cleanup() {
  "$bin/kvmachine" shutdown >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/kvmachine" new "$machine" --os win10-x64 >/dev/null
panel_dir="$machine/drive_c/Program Files (x86)/KVN 72xx"
mkdir -p "$panel_dir" "$machine/drive_c/Tools"
cp "$bin/kvpanel" "$panel_dir/kvpanel.exe"
cp "$bin/gui_loop_app" "$machine/drive_c/Tools/gui_loop_app.exe"

# User and system time of a process in clock ticks (fields 14 and 15; the
# command name before them is cut off, as it may hold spaces).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# How often the process's threads have been switched in so far: the times
# they woke, give or take preemptions.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { sum += $2 } END { print sum }'
}

daemon_pid() {
  local file
  for file in /proc/[0-9]*/cmdline; do
    if [ "$({ tr '\0' ' ' <"$file"; } 2>/dev/null)" = "kvmachined --machine $machine " ]; then
      basename "$(dirname "$file")"
      return
    fi
  done
}

# The pid of the process whose application window has TITLE, once it has one.
window_pid() {
  local tries
  for tries in $(seq 200); do
    local pid
    pid=$("$bin/kvmachine" windows | awk -v title="\"$1\"" '$3 == "TApplication" && $4 == title { print $2 }')
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.05
  done
  echo "idle_cpu: no window titled $1" >&2
  exit 1
}

hz=$(getconf CLK_TCK)
printf '%-44s %20s %20s\n' "over ${seconds} s" "program: core, wakes/s" "daemon: core, wakes/s"
measure() {
  local label=$1 title=$2
  shift 2
  "$bin/kvmachine" run "$@" >/dev/null &
  local run=$!
  local pid daemon
  pid=$(window_pid "$title")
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
    'BEGIN { printf "%-44s %8.2f %% %9.1f %8.2f %% %9.1f\n", label, 100 * pt / hz / s, ps / s, 100 * dt / hz / s, ds / s }'
  "$bin/kvmachine" send-message WM_KVN72xxAPP_EXIT >/dev/null
  wait "$run"
}

measure "kvpanel -servicestart (model loop, no timer)" kvpanel \
  'C:\Program Files (x86)\KVN 72xx\kvpanel.exe' -servicestart
measure "gui_loop_app --timer 20 (model loop)" gui_loop_app 'C:\Tools\gui_loop_app.exe' --timer 20
measure "gui_loop_app --qt --timer 20 (Qt loop)" gui_loop_app 'C:\Tools\gui_loop_app.exe' --qt --timer 20
measure "gui_loop_app --qt (Qt loop, no timer)" gui_loop_app 'C:\Tools\gui_loop_app.exe' --qt
