# Sourced by the benchmark scripts: a machine with the package installed as
# a person installs it, and the control panel's processes on it.
# Needs $bin (kvmachine's folder); scratch_machine sets up the rest.

kv() { "$bin/kvmachine" "$@"; }

# Waits up to 60 s until `kvmachine ui PROGRAM state CONTROL` shows TEXT.
wait_for_state() {
  local program=$1 control=$2 text=$3
  for _ in $(seq 600); do
    kv ui "$program" state "$control" 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "bench: $program never showed $text on $control" >&2
  return 1
}

# How many lines of the machine's debug log match REGEX.
log_count() { kv log --grep "$1" | wc -l; }

# Waits up to 60 s until more than BEFORE (default 0) lines of the
# machine's debug log match REGEX.
wait_for_log() {
  for _ in $(seq 600); do
    [ "$(log_count "$1")" -gt "${2:-0}" ] && return 0
    sleep 0.1
  done
  echo "bench: the debug log never showed $1" >&2
  return 1
}

# A fresh Windows 10 machine (1920x1080, the headset plugged in) at
# $KV_MACHINE whose clock runs at SCALE times real time, DIST_DIR as
# C:\Setup, kvinstall started as an administrator (its pid in $installer)
# and English chosen on its language page; Next was clicked once, for the
# security-software tip that comes before the installation, and the tip
# answered: the next click on Next starts the installation.
setup_ready_to_install() {
  local dist=$1 scale=$2
  kv new "$KV_MACHINE" --os win10-x64 --screen 1920x1080 --dpi 96 --time-scale "$scale" --force >/dev/null
  cp -r "$dist" "$KV_MACHINE/drive_c/Setup"
  kv run --admin 'C:\Setup\kvinstall.exe' >"$KV_MACHINE/kvinstall.out" 2>&1 &
  installer=$!
  wait_for_state kvinstall Notebook 'page="Language"'
  kv ui kvinstall select ComboBox English >/dev/null
  wait_for_state kvinstall ComboBox 'text="English"'
  kv click kvinstall NextBitBtn >/dev/null
  for _ in $(seq 100); do
    kv ui kvinstall dialog >/dev/null 2>&1 && break
    sleep 0.1
  done
  kv ui kvinstall answer ok >/dev/null
}

# A fresh machine as setup_ready_to_install makes it, kvinstall from
# DIST_DIR clicked through, Finish with the restart; then the machine is
# shut down and set to real time, so that what runs on it next runs at the
# speed a user's PC has.
install_package() {
  # The installation waits on the machine's clock: run it ten times faster.
  setup_ready_to_install "$1" 0.1
  kv click kvinstall NextBitBtn >/dev/null
  wait_for_state kvinstall Notebook 'page="FinishPage"'
  wait_for_state kvinstall RebootRadioButton 'checked=1'
  # The restart may end the wizard before its click is answered.
  kv click kvinstall FinishBitBtn >/dev/null 2>&1 || true
  wait "$installer" || true
  panel_pid >/dev/null  # the panel the logon started is up
  kv shutdown >/dev/null
  sed -i 's/^TimeScale=.*/TimeScale=1/' "$KV_MACHINE/machine.ini"
}

# The pid of the process with a window of CLASS (and TITLE, when given)
# once it has one (up to 10 s).
window_pid() {
  for _ in $(seq 200); do
    local pid
    pid=$(kv windows | awk -v class="$1" -v title="\"${2:-}\"" \
      '$3 == class && (title == "\"\"" || $4 == title) { print $2; exit }')
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.05
  done
  echo "bench: no window of class $1 ${2:-}" >&2
  return 1
}

# The pid of the running control panel once its tray icon is there, the
# last thing its start puts up (up to 10 s).
panel_pid() {
  local pid
  pid=$(window_pid TAudioMainForm)
  for _ in $(seq 200); do
    kv tray | awk -v pid="$pid" '$1 == pid { found = 1 } END { exit !found }' && { echo "$pid"; return; }
    sleep 0.05
  done
  echo "bench: the panel (pid $pid) shows no tray icon" >&2
  return 1
}

# Asks every program of the machine that knows the package's exit message
# to end, and waits until PID has.
end_program() {
  kv send-message WM_KVN72xxAPP_EXIT >/dev/null
  while kill -0 "$1" 2>/dev/null; do sleep 0.02; done
}

# Starts the machine (after a shutdown: its services and the logon's Run
# entries) and waits for the panel the logon starts; prints its pid.
boot_to_panel() {
  local started
  started=$(log_count 'ParamStr\(1\) = -serviceboot')
  kv reboot >/dev/null
  wait_for_log 'ParamStr\(1\) = -serviceboot' "$started"
  panel_pid
}

# The pid of the machine's daemon, if it runs.
daemon_pid() {
  local file
  for file in /proc/[0-9]*/cmdline; do
    if [ "$({ tr '\0' ' ' <"$file"; } 2>/dev/null)" = "kvmachined --machine $KV_MACHINE " ]; then
      basename "$(dirname "$file")"
      return
    fi
  done
}

# Shuts the machine down and waits (up to 20 s) until its daemon has ended,
# so that nothing writes into the machine's folder after it is removed.
end_machine() {
  local daemon
  daemon=$(daemon_pid)
  kv shutdown >/dev/null 2>&1 || true
  [ -n "$daemon" ] || return 0
  for _ in $(seq 200); do
    kill -0 "$daemon" 2>/dev/null || return 0
    sleep 0.1
  done
}

# A scratch folder $work (/tmp/kv-NAME-*) for a fresh machine at
# $KV_MACHINE, with the offscreen platform (exported before the machine's
# daemon starts, since the programs it starts take their display from its
# environment) and a runtime folder; when the script exits, the machine
# ends and the folder goes.
scratch_machine() {
  work=$(mktemp -d "/tmp/kv-$1-XXXXXX")
  export KV_MACHINE=$work/machine
  export QT_QPA_PLATFORM=offscreen
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
  trap 'end_machine; rm -rf "$work"' EXIT
}

# Ends the script unless each PROGRAM is in $bin and the package (dist,
# made by mkpackage) beside it; SCRIPT names the script in the message.
require_built() {
  local script=$1 program
  shift
  for program in "$@"; do
    [ -x "$bin/$program" ] || { echo "$script: $bin/$program is not built" >&2; exit 1; }
  done
  [ -d "$bin/../dist" ] || { echo "$script: $bin/../dist is not built (ninja mkpackage)" >&2; exit 1; }
}
