#!/usr/bin/env bash
# The test runner, contained_run.py, on small tests made to break each of its promises: it passes
# a test's status on; ends what a test leaves in a session of its own, one whose first thread has
# ended while another runs on included, and fails the test for it, naming it; fails a test at its
# limit and ends it; and at a signal ends the test and dies of that signal.
#   contained_run_test.sh FIRST_THREAD_ENDS
# Not run by the runner it tests: each fake holds a lock file of this test's own while it runs,
# which tells whether it has ended, lives 30 s at most, and is ended by this test's own clean-up,
# found by the file it holds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/supervised.sh"
first_thread_ends=${1:?usage: contained_run_test.sh FIRST_THREAD_ENDS}
scratch=$(mktemp -d)
expect_label="test runner"
source "$here/expect.sh"

source "$here/holders.sh"
trap 'kill_holders_of "$scratch"; rm -rf "$scratch"' EXIT
# "ended" once no process holds LOCK: it is held as long as its fake runs.
lock_state() {
  if flock -n "$scratch/$1" true; then echo ended; else echo running; fi
}

# Each case: NAME, the runner's limit, and the test's script; the fakes' lock is $1.
cat >"$scratch/passes.sh" <<'CASE'
exit 3
CASE
cat >"$scratch/leaves-one.sh" <<'CASE'
# In a session of its own, its parent (this test) gone at once: only a subreaper still holds it.
setsid flock "$1" sleep 30 </dev/null >/dev/null 2>&1 &
CASE
cat >"$scratch/leaves-half-ended.sh" <<'CASE'
setsid "$2" "$1" 30 </dev/null >/dev/null 2>&1 &
# Once it holds its lock, its first thread is told to end; the other runs on.
while flock -n "$1" true; do sleep 0.05; done
kill -TERM $!
while grep -q '^State:.*[RS]' "/proc/$!/status"; do sleep 0.05; done
CASE
cat >"$scratch/hangs.sh" <<'CASE'
# The folder the runner gives the supervisors of what it runs.
echo "$MORVEL_RUN_FOLDER" >"$1.folder"
exec 9>"$1"
flock 9
trap '' TERM
sleep 30
CASE

# Runs CASE under the runner, bounded by a limit only a hang reaches: its status; its output in
# CASE.out.
run_case() {
  local name=$1 limit=$2 status=0
  : >"$scratch/$name.lock"
  timeout -k 2 20 python3 "$here/contained_run.py" "$limit" bash "$scratch/$name.sh" \
    "$scratch/$name.lock" "$first_thread_ends" >"$scratch/$name.out" 2>&1 || status=$?
  echo "$status"
}

expect "a test's status is passed on" "$(run_case passes 10)" 3
for name in leaves-one leaves-half-ended; do
  expect "$name: the test fails" "$(run_case "$name" 10)" 1
  expect "$name: it is named" "$(grep -c "FAILED: left running, now killed: .*(" "$scratch/$name.out")" 1
  expect "$name: it has ended" "$(lock_state "$name.lock")" ended
done
expect "a hung test fails at the limit" "$(run_case hangs 1)" 1
expect "a hung test: it says so" "$(grep -c "FAILED: still running after 1 s" "$scratch/hangs.out")" 1
expect "a hung test: it has ended, deaf to TERM" "$(lock_state hangs.lock)" ended
folder=$(cat "$scratch/hangs.lock.folder")
expect "a hung test: the folder it was given is gone" \
  "$([ -n "$folder" ] && [ ! -e "$folder" ] && echo gone || echo "'$folder' there")" gone

# A signal to the runner alone, while the test runs: the test ends, and the runner dies of the
# signal, as a caller without traps needs of it. Its caller keeps how it ended.
for signal in INT TERM; do
  : >"$scratch/signalled.lock"
  python3 "$here/recording_caller.py" "$scratch/signalled" 20 \
    python3 "$here/contained_run.py" 20 bash "$scratch/hangs.sh" "$scratch/signalled.lock" \
    >/dev/null 2>&1 &
  caller=$!
  for _ in $(seq 100); do [ "$(lock_state signalled.lock)" = ended ] || break; sleep 0.05; done
  # The runner, by the number its caller keeps unreaped until it ends.
  kill -s "$signal" "$(cat "$scratch/signalled.pid")"
  wait "$caller" || true
  wanted=-2
  [ "$signal" = INT ] || wanted=-15
  expect "$signal to the runner: it dies of it" "$(cat "$scratch/signalled.ended")" "$wanted"
  expect "$signal to the runner: the test has ended" "$(lock_state signalled.lock)" ended
  rm -f "$scratch"/signalled.*
done
expect_summary
