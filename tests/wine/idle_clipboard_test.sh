#!/usr/bin/env bash
# A clipboard set by a program that has ended is still there for morvel.exe started after the
# session sat idle for a while, as on a slow or busy machine: here the idle time itself is what is
# tested, so these are the test's only sleeps.
#   idle_clipboard_test.sh MORVEL_EXE SET_CLIPBOARD_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/supervised.sh"
exe=$1 set_clipboard=$2
scratch=$(mktemp -d)
program=
trap 'signal_recorded "$program"; rm -rf "$scratch"' EXIT
expect_label="idle clipboard"
source "$here/../common/expect.sh"
source "$here/../common/pid_files.sh"

for gap in 4 9; do
  folder=$scratch/gap-$gap
  mkdir "$folder"
  cp "$exe" "$folder/morvel.exe"
  printf 'idle %s s,x\n' "$gap" | "$here/run-in-wine.sh" "$set_clipboard"
  sleep "$gap"
  "$here/run-in-wine.sh" "$folder/morvel.exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  program=$(process_record "$pid") || program=
  # The capture once it is whole; without text the program would show its message and make none.
  for _ in $(seq 600); do
    [ "$(cat "$folder/temp1.csv" 2>/dev/null)" = "idle $gap s,x"$'\r' ] && break
    sleep 0.1
  done
  signal_recorded "$program"
  wait "$pid" 2>/dev/null || true
  program=
  expect "after $gap s idle, the capture holds the clipboard's text" \
    "$(od -An -c "$folder/temp1.csv" 2>/dev/null | tr -s ' \n' ' ')" \
    "$(printf 'idle %s s,x\r\n' "$gap" | od -An -c | tr -s ' \n' ' ')"
done
expect_summary
