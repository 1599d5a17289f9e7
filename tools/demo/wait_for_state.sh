# Sourced by the demo's scripts; needs kv (kvmachine on the demo machine).
# Waits up to SECONDS (60) until `kvmachine ui PROGRAM state CONTROL` shows TEXT.
wait_for_state() {
  local program="$1" control="$2" text="$3" seconds="${4:-60}"
  for _ in $(seq $((seconds * 10))); do
    kv ui "$program" state "$control" 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "demo: $program never showed $text on $control" >&2
  return 1
}
