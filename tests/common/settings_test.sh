#!/usr/bin/env bash
# Every number a script takes, from a setting or an argument, that it cannot use is refused in one
# line naming it, exit code 2, before anything starts: no set-up, no build, no display, no Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/common/supervised.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
expect_label="settings"
source "$root/tests/common/expect.sh"
source "$root/tests/common/settings.sh"

# What a script would start first, each noting that it was started.
mkdir "$scratch/bin"
for program in cmake dpkg-query apt-get Xvfb timeout wine wineserver; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$program" "$scratch/started" >"$scratch/bin/$program"
  chmod +x "$scratch/bin/$program"
done
keeper=$scratch/desktop_keeper.exe
: >"$keeper"

# Runs SCRIPT (session.sh, keep-desktop.sh, ensure-server.sh, fuzz.sh or bench.sh) with the
# setting NAME=VALUE, or with VALUE as the argument NAME, in a session of fakes. (A setting left
# empty is one not set, and takes its default.)
run_with() {
  local script=$1 name=$2 value=$3 command
  case $script in
    session.sh) command=(bash "$root/tests/wine/session.sh" start "$scratch/session" win64 "$keeper") ;;
    keep-desktop.sh | ensure-server.sh) command=(bash "$root/tests/wine/$script") ;;
    fuzz.sh)
      command=(bash "$root/tools/fuzz.sh" 5)
      [ "$name" = TARGET ] && command+=("$value") || command[2]=$value ;;
    bench.sh)
      command=(bash "$root/tools/bench.sh" win64 5)
      [ "$name" = ARCH ] && command=("${command[@]:0:2}" "$value") || command[3]=$value ;;
  esac
  [[ $name != MORVEL_* ]] || command=("$name=$value" "${command[@]}")
  env PATH="$scratch/bin:$PATH" MORVEL_SESSION_DIR="$scratch/session" MORVEL_DESKTOP_KEEPER="$keeper" \
    WINESERVER="$scratch/bin/wineserver" WINEPREFIX="$scratch/prefix" DISPLAY=:0 \
    WINELOADER="$scratch/bin/wine" MORVEL_WINE64_LOADER="$scratch/bin/wine" "${command[@]}"
}

# SCRIPT NAME, each with every bad value of its kind.
seconds_rows=("session.sh MORVEL_SESSION_STEP_SECONDS" "session.sh MORVEL_KEEPER_WAIT_SECONDS"
  "session.sh MORVEL_KEEPER_END_SECONDS" "keep-desktop.sh MORVEL_KEEPER_WAIT_SECONDS"
  "keep-desktop.sh MORVEL_KEEPER_END_SECONDS" "ensure-server.sh MORVEL_SESSION_STEP_SECONDS")
seconds_values=(0 0.0 00 -1 +5 abc 5s 1e3 0x10 " 5" "5 " 1.5.2 . .5 1234567)
whole_rows=("fuzz.sh SECONDS" "bench.sh MiB")
whole_values=("" 0 -1 abc 1.5 "2 0" 99999999999)
cases=()
for row in "${seconds_rows[@]}"; do for value in "${seconds_values[@]}"; do cases+=("$row|$value"); done; done
for row in "${whole_rows[@]}"; do for value in "${whole_values[@]}"; do cases+=("$row|$value"); done; done
cases+=("bench.sh ARCH|win99" "fuzz.sh TARGET|no_such_target")

for case in "${cases[@]}"; do
  read -r script name <<<"${case%%|*}"
  value=${case#*|}
  rm -rf "$scratch/started" "$scratch/session"
  [[ $script == session.sh ]] || mkdir "$scratch/session"
  status=0
  run_with "$script" "$name" "$value" >/dev/null 2>"$scratch/err" || status=$?
  what="$script with $name '$value'"
  expect "$what: refused" "$status" 2
  expect "$what: in one line naming it" "$(wc -l <"$scratch/err") $(grep -c -- "$name" "$scratch/err")" "1 1"
  expect "$what: before anything starts" "$(cat "$scratch/started" 2>/dev/null || true)" ""
  expect "$what: no keeper started" "$(ls "$scratch/session" 2>/dev/null || true)" ""
done

# Good values pass, and the waits in tenths read the same as awk reads them.
for value in 5 0.5 300 007 1.25 0.05 999999; do
  expect "seconds '$value' taken" "$(check_seconds X "$value" 2>&1 && echo taken)" taken
  expect "seconds '$value' in tenths" "$(tenths_of "$value")" \
    "$(awk -v s="$value" 'BEGIN { t = int(s * 10 + 1e-9); print (t > 0 ? t : 1) }')"
done
expect_summary
