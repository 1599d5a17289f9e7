#!/usr/bin/env bash
# How long kvinstall takes to install the package, and how much of it is
# the waiting its installation is made to do.
#   bench/install_time.sh [BIN_DIR] [RUNS]
# On a fresh machine at real time (offscreen, the headset plugged in) with
# the package from BIN_DIR/../dist as C:\Setup, kvinstall is clicked to the
# start of the installation as a person clicks it (English, the security
# tip answered); the time from the click on Next that starts it to the
# finish page is taken, RUNS times (3), each on a fresh machine. Prints the
# median beside the waits the installation makes in machine time (equal to
# real time here) and the rest (goal: under 2 s). With KV_BENCH_RESULTS
# set, the median and the waits are also added to that file as
# "install_ms VALUE" and "install_waits_ms VALUE".
set -euo pipefail

bin=$(cd "${1:-build-release/bin}" && pwd)
runs=${2:-3}
source "$(dirname "${BASH_SOURCE[0]}")/installed_panel.sh"
require_built install_time kvmachine kvmachined
scratch_machine install

# The waits of a first installation on a machine with the headset, in ms
# of machine time, in the order they come.
install_waits=(
  1000  # the headset restarted as the old filter comes off: its stack comes down
  100   # the pause before the progress starts
  1200  # the new service's start: it restarts the headset (1 s) before it
        # reports running, and the setup polls it every 300 ms
  1000  # the pause before the last step
  100   # the beep that ends the installation: it waits for its tone
  500   # the pause before the finish page is shown
)
install_waits_ms=0
for wait in "${install_waits[@]}"; do install_waits_ms=$((install_waits_ms + wait)); done

# Milliseconds from the click on Next to the finish page; the page is
# polled without a pause, so the figure is late by at most one look.
install_ms() {
  setup_ready_to_install "$bin/../dist" 1
  local start=$EPOCHREALTIME
  kv click kvinstall NextBitBtn >/dev/null
  until kv ui kvinstall state Notebook 2>/dev/null | grep -qF 'page="FinishPage"'; do
    awk -v s="$start" -v now="$EPOCHREALTIME" 'BEGIN { exit !(now - s > 120) }' &&
      { echo "install_time: no finish page within 2 minutes" >&2; exit 1; }
  done
  local end=$EPOCHREALTIME
  end_machine
  wait "$installer" || true
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f\n", (e - s) * 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

times=()
for run in $(seq "$runs"); do
  times+=("$(install_ms)")
  echo "  run $run: ${times[-1]} ms"
done
install_median=$(printf '%s\n' "${times[@]}" | median)
awk -v t="$install_median" -v w="$install_waits_ms" -v n="$runs" 'BEGIN {
  printf "kvinstall, Next to the finish page, median of %d (real time):\n", n
  printf "  %-40s %8.0f ms\n", "installation", t
  printf "  %-40s %8.0f ms\n", "its waits (machine time)", w
  printf "  %-40s %8.0f ms (goal < 2000)\n", "installation minus its waits", t - w
}'
if [ -n "${KV_BENCH_RESULTS:-}" ]; then
  printf 'install_ms %s\ninstall_waits_ms %s\n' "$install_median" "$install_waits_ms" >>"$KV_BENCH_RESULTS"
fi
