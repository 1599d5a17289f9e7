#!/usr/bin/env bash
# Runs the shell blocks of README sections as a person pasting them would,
# so the walk-throughs cannot silently stop working.
#
#   run_walkthroughs.sh README.md BUILD_DIR "Section title" ...
#
# The blocks of the named "## " sections run in order as one bash script
# with -e and pipefail, from a scratch folder whose build/ is BUILD_DIR. The
# README's scratch paths under /tmp/ are moved into that folder, so runs do
# not meet each other or a person's own /tmp/m. A line that fails fails the
# test, and so does a window still open at the end; then every program of
# the machine (the README's /tmp/m) is ended.
set -euo pipefail

readme="$(realpath "$1")"
build="$(realpath "$2")"
shift 2

work="$(mktemp -d "${TMPDIR:-/tmp}/kv-readme.XXXXXX")"
script="$work/walkthrough.sh"
# Ending the machine's programs also ends the `kvmachine run … &` the blocks left.
cleanup() {
  [ -f "$work/m/machine.ini" ] && KV_MACHINE="$work/m" "$build/bin/kvmachine" shutdown >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

for section in "$@"; do
  block="$(awk -v title="## $section" '
    /^## / { inside = ($0 == title); next }
    inside && /^```sh$/ { code = 1; next }
    inside && /^```$/ { code = 0; next }
    inside && code { print }
  ' "$readme")"
  if [ -z "$block" ]; then
    echo "README: no shell block in section '$section'" >&2
    exit 1
  fi
  printf '%s\n' "$block" >>"$script"
done
sed -i "s|/tmp/|$work/|g" "$script"

ln -s "$build" "$work/build"
cd "$work"
export KV_MACHINED_IDLE_MS=300  # the machine's daemon ends soon after the last line
# -x shows each line before it runs: the last one shown is the one that failed.
bash -e -o pipefail -x "$script"

# The walk-throughs close what they open; a window left means a line ran
# before the program it talks to was up.
for _ in $(seq 100); do
  left="$(KV_MACHINE="$work/m" build/bin/kvmachine windows)"
  [ -z "$left" ] && exit 0
  sleep 0.1
done
echo "README: the walk-through left windows open:" >&2
echo "$left" >&2
exit 1
