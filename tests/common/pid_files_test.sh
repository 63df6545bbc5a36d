#!/usr/bin/env bash
# Pid files: the record of a process, against its stat line read another way; what a file says of
# the process it names, and a signal sent through one, for files that name that process, another
# one that has its number now, one that ended, or nothing at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/supervised.sh"
scratch=$(mktemp -d)
source "$here/pid_files.sh"
started=()
trap 'for record in "${started[@]}"; do signal_recorded "$record" KILL; done; rm -rf "$scratch"' EXIT
expect_label="pid files"
source "$here/expect.sh"

# Processes of the test's own, recorded (and left out of the shell's job reports). A record
# that cannot be taken fails the test, saying so, not through set -e in silence. Each lives no
# longer than the test may take; tests/common/contained_run.py ends any that are left.
life=30
record_of() {
  process_record "$1" || { echo "pid files: FAILED: no record of $2 (pid $1)" >&2; exit 1; }
}
# Waits, bounded, until the process PID started is the program NAME: just after the fork it is
# still a copy of this shell.
becomes() {
  local _
  for _ in $(seq 100); do
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" != "$2" ] || return 0
    sleep 0.1
  done
  echo "pid files: FAILED: process $1 never became '$2'" >&2
  exit 1
}
sleep $life &
started+=("$(record_of $! "a sleep of the test's own")")
disown
live=${started[-1]}
read -r pid start boot <<<"$live"
# One whose child, recorded while it ran, then ended and is never reaped: each process that is to
# end is killed through its record once that is taken, never before.
sh -c "sleep $life & exec sleep $life" &
started+=("$(record_of $! "the zombie's parent")")
disown
zombie=
for _ in $(seq 100); do
  zombie=$(pgrep -P "${started[-1]%% *}" || true)
  [ -z "$zombie" ] || break
  sleep 0.1
done
zombie_record=$(record_of "${zombie:-0}" "the child to become a zombie")
signal_recorded "$zombie_record" KILL
for _ in $(seq 100); do
  [ "$(awk '{ print $3 }' "/proc/$zombie/stat" 2>/dev/null)" != Z ] || break
  sleep 0.1
done
sleep $life &
ended=$(record_of $! "the process to end")
signal_recorded "$ended" KILL
wait $! 2>/dev/null || true

# The start time is field 22 of the stat line, counted after the command name, which may hold
# spaces and ") ". Read here by the plain split of the line, once the name the test gave the
# process is put out of the way: the same program, sleep, under a plain name and under names that
# would shift the fields.
names=("sleep" "a) b) c" "q) R 1 2 3 4)" "x ) (y) ) z")
for name in "${names[@]}"; do
  ln -s "$(command -v sleep)" "$scratch/$name"
  "$scratch/$name" $life &
  started+=("$(record_of $! "the sleep named '$name'")")
  disown
  named=${started[-1]%% *}
  becomes "$named" "$name"
  stat=$(cat "/proc/$named/stat")
  expect "the stat line of '$name' has the name the test gave" "${stat:0:${#named}+${#name}+3}" \
    "$named ($name)"
  plain=${stat/"($name)"/(x)}
  expect "the record of '$name' holds its id, field 22 and the boot" "${started[-1]}" \
    "$named $(awk '{ print $22 }' <<<"$plain") $(cat /proc/sys/kernel/random/boot_id)"
done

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
