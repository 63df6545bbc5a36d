#!/usr/bin/env bash
# Pid files: what a file says of the process it names, and a signal sent through one, for files
# that name that process, another one that has its number now, one that ended, or nothing at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
source "$here/pid_files.sh"
started=()
trap 'for record in "${started[@]}"; do signal_recorded "$record" KILL; done; rm -rf "$scratch"' EXIT
expect_label="pid files"
source "$here/expect.sh"

# Processes of the test's own, recorded (and left out of the shell's job reports).
sleep 300 &
started+=("$(process_record $!)")
disown
live=${started[-1]}
read -r pid start boot <<<"$live"
# One whose child, recorded while it ran, then ended and is never reaped.
sh -c 'sleep 1 & exec sleep 300' &
started+=("$(process_record $!)")
disown
zombie=
for _ in $(seq 50); do
  zombie=$(pgrep -P "${started[-1]%% *}" || true)
  [ -z "$zombie" ] || break
  sleep 0.1
done
zombie_record=$(process_record "${zombie:-0}" || echo "no child")
for _ in $(seq 100); do
  [ "$(awk '{ print $3 }' "/proc/$zombie/stat" 2>/dev/null)" != Z ] || break
  sleep 0.1
done
sleep 0.1 &
ended=$(process_record $!)
wait $!

# file contents, and what the file must say
cases=(
  "|empty x.pid"
  "$pid|unreadable x.pid"
  "$pid $start|unreadable x.pid"
  "not a record|unreadable x.pid"
  "$live|running"
  "$pid $((start + 1)) $boot|ended"
  "$pid $start 00000000-0000-0000-0000-000000000000|ended"
  "$ended|ended"
  "$zombie_record|ended"
)
for case in "${cases[@]}"; do
  printf '%s' "${case%%|*}" >"$scratch/x.pid"
  expect "a file holding '${case%%|*}'" "$(process_named_by "$scratch/x.pid")" "${case#*|}"
done
expect "no file" "$(process_named_by "$scratch/missing.pid")" "no missing.pid"
status=0
write_pid_file "$scratch/ended.pid" "${ended%% *}" || status=$?
expect "no record of a process that ended" "$status $(process_named_by "$scratch/ended.pid")" \
  "1 no ended.pid"

# Only the file that names the running process by its record gets the signal through it.
for file_holds in "$pid" "$pid $((start + 1)) $boot" "$pid $start 00000000-0000-0000-0000-000000000000"; do
  echo "$file_holds" >"$scratch/other.pid"
  signal_named_by "$scratch/other.pid" KILL
  expect "no signal through a file holding '$file_holds'" \
    "$(recorded_process_runs "$live" && echo running)" running
done
write_pid_file "$scratch/live.pid" "$pid"
expect "a record written for the running process" "$(cat "$scratch/live.pid")" "$live"
signal_named_by "$scratch/live.pid"
expect "a signal through its record ends it" "$(process_named_by_once_ended "$scratch/live.pid")" ended
expect_summary
