#!/usr/bin/env bash
# tools/run.sh without a display: it exits 0 showing the capture's lines and what the shell was
# asked to open, and 1 with its one line when the .csv program it registers never records a
# request (here a program that only checks a signature and ends).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/common/supervised.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
expect_label="run script"
source "$root/tests/common/expect.sh"
preset=windows
[ "$(bash "$root/tests/wine/session.sh" pick 2>/dev/null)" = win64 ] && preset=windows64

status=0
env -u DISPLAY "$root/tools/run.sh" >"$scratch/out" 2>"$scratch/err" || status=$?
expect "a run succeeds ($(tail -n 1 "$scratch/err"))" "$status" 0
expect "it names the capture" "$(grep -c '^capture: .*/temp[0-9]*\.csv$' "$scratch/out")" 1
expect "it shows the lines, tabs and CR LF made visible" \
  "$(grep -c '^  りんご\\t3\\t120\\r\\n$' "$scratch/out")" 1
expect "it shows what the shell was asked" \
  "$(grep -c '^the shell was asked to: open ".*temp[0-9]*\.csv"$' "$scratch/out")" 1

cmake --build --preset "$preset" --target verify_trust >/dev/null
status=0
env -u DISPLAY MORVEL_RUN_CSV_PROGRAM="$root/build/$preset/tests/helpers/verify_trust.exe" \
  "$root/tools/run.sh" >"$scratch/out" 2>"$scratch/err" || status=$?
expect "a run whose shell request never comes fails" "$status" 1
expect "with one line of its own" "$(grep -c "^run:" "$scratch/err")" 1
expect "that says so" "$(grep -c 'was made, but the shell was never asked to open it' "$scratch/err")" 1
expect_summary
