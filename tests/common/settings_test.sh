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

# Runs SCRIPT with the setting NAME=VALUE (a name with an underscore), or with VALUE as its
# argument NAME, in a session of fakes. (A setting left empty is one not set, and takes its
# default.)
run_with() {
  local script=$1 name=$2 value=$3 command
  case $script in
    session.sh)
      command=(bash "$root/tests/wine/session.sh" start "$scratch/session" win64 "$keeper")
      case $name in ARCH) command[4]=$value ;; KEEPER) command[5]=$value ;; esac ;;
    keep-desktop.sh | ensure-server.sh) command=(bash "$root/tests/wine/$script") ;;
    fuzz.sh)
      command=(bash "$root/tools/fuzz.sh" 5)
      case $name in TARGET) command+=("$value") ;; SECONDS) command[2]=$value ;; esac ;;
    bench.sh)
      command=(bash "$root/tools/bench.sh" win64 5)
      case $name in
        ARCH) command=("${command[@]:0:2}" "$value") ;;
        MiB) command[3]=$value ;;
        MiB32) command=("${command[@]:0:2}" win32 "$value") ;;
      esac ;;
    sign.sh) command=(bash "$root/packaging/sign.sh") ;;
    *) command=(bash "$root/tools/$script") ;;
  esac
  [ "$name" != ARGUMENT ] || command+=("$value")
  [[ $name != *_* ]] || command=("$name=$value" "${command[@]}")
  env PATH="$scratch/bin:$PATH" MORVEL_SESSION_DIR="$scratch/session" MORVEL_DESKTOP_KEEPER="$keeper" \
    WINESERVER="$scratch/bin/wineserver" WINEPREFIX="$scratch/prefix" DISPLAY=:0 \
    WINELOADER="$scratch/bin/wine" MORVEL_WINE64_LOADER="$scratch/bin/wine" "${command[@]}"
}

# SCRIPT NAME, each with every bad value of its kind: each script that starts a session checks its
# settings itself, before anything of its own.
session_settings=(MORVEL_SESSION_STEP_SECONDS MORVEL_KEEPER_WAIT_SECONDS MORVEL_KEEPER_END_SECONDS)
seconds_rows=("keep-desktop.sh MORVEL_KEEPER_WAIT_SECONDS" "keep-desktop.sh MORVEL_KEEPER_END_SECONDS"
  "ensure-server.sh MORVEL_SESSION_STEP_SECONDS")
for script in session.sh run.sh test.sh bench.sh screenshot.sh; do
  for name in "${session_settings[@]}"; do seconds_rows+=("$script $name"); done
done
# 0.0...01 with 300 zeros: no more than 0 to timeout.
seconds_values=(0 0.0 00 -1 +5 abc 5s 1e3 0x10 " 5" "5 " 1.5.2 . .5 1234567 0.0001
  "0.$(printf '0%.0s' $(seq 300))1")
whole_rows=("fuzz.sh SECONDS" "bench.sh MiB" "package.sh SOURCE_DATE_EPOCH")
whole_values=(0 -1 abc 1.5 "2 0" 99999999999999999999)
cases=()
for row in "${seconds_rows[@]}"; do for value in "${seconds_values[@]}"; do cases+=("$row|$value|refused"); done; done
for row in "${whole_rows[@]}"; do for value in "${whole_values[@]}"; do cases+=("$row|$value|refused"); done; done
# Each bound at its edge, taken, and one past it, refused.
cases+=("fuzz.sh SECONDS||refused" "bench.sh MiB||refused"
  "fuzz.sh SECONDS|1|taken" "fuzz.sh SECONDS|999999|taken" "fuzz.sh SECONDS|1000000|refused"
  "bench.sh MiB|1|taken" "bench.sh MiB|2048|taken" "bench.sh MiB|2049|refused"
  "bench.sh MiB32|300|taken" "bench.sh MiB32|301|refused"
  "package.sh SOURCE_DATE_EPOCH|315532799|refused" "package.sh SOURCE_DATE_EPOCH|315532800|taken"
  "package.sh SOURCE_DATE_EPOCH|4354819199|taken" "package.sh SOURCE_DATE_EPOCH|4354819200|refused"
  "session.sh MORVEL_SESSION_STEP_SECONDS|999999.999|taken"
  "session.sh MORVEL_SESSION_STEP_SECONDS|1000000|refused"
  "session.sh MORVEL_SESSION_STEP_SECONDS|0.001|taken"
  "test.sh MORVEL_KEEPER_WAIT_SECONDS|0.001|taken")
# The other settings and arguments: what names nothing, and arguments a script does not take.
cases+=("bench.sh ARCH|win99|refused" "fuzz.sh TARGET|no_such_target|refused"
  "session.sh ARCH|win99|refused" "session.sh KEEPER|$scratch/no-keeper.exe|refused"
  "session.sh MORVEL_WINESERVER|$scratch/no-server|refused"
  "keep-desktop.sh MORVEL_SESSION_DIR|$scratch/no-session|refused"
  "keep-desktop.sh MORVEL_DESKTOP_KEEPER|$scratch/no-keeper.exe|refused"
  "run.sh MORVEL_RUN_CSV_PROGRAM|$scratch/no-program.exe|refused"
  "run.sh MORVEL_RUN_CSV_PROGRAM|$keeper|taken"
  "package.sh MORVEL_SIGN_CERT|$scratch/no-cert.pem|refused"
  "package.sh MORVEL_SIGN_PKCS12|$scratch/no-signer.p12|refused"
  "sign.sh ARGUMENT|verify|refused")
for script in setup.sh run.sh test.sh package.sh screenshot.sh bench.sh; do
  cases+=("$script ARGUMENT|extra|refused")
done

for case in "${cases[@]}"; do
  IFS='|' read -r row value wanted <<<"$case"
  read -r script name <<<"$row"
  rm -rf "$scratch/started" "$scratch/session"
  [[ $script == session.sh ]] || mkdir "$scratch/session"
  status=0
  run_with "$script" "$name" "$value" >/dev/null 2>"$scratch/err" || status=$?
  what="$script with $name '$value'"
  if [ "$wanted" = taken ]; then
    # Past the checks, the first fake it starts (set-up's, the display's) fails it.
    expect "$what: taken" "$status $([ -s "$scratch/started" ] && echo "something started")" \
      "1 something started"
    continue
  fi
  expect "$what: refused" "$status" 2
  # The bench's 32-bit MiB is named MiB.
  expect "$what: in one line naming it" \
    "$(wc -l <"$scratch/err") $(grep -c -F -e "${name%32}" -e "$value" "$scratch/err")" "1 1"
  expect "$what: before anything starts" "$(cat "$scratch/started" 2>/dev/null || true)" ""
  expect "$what: no keeper started" "$(ls "$scratch/session" 2>/dev/null || true)" ""
done

# Good values pass, and the waits in tenths read the same as awk reads them.
for value in 5 0.5 300 007 1.25 0.05 0.001 999999 999999.999; do
  expect "seconds '$value' taken" "$(check_seconds X "$value" 2>&1 && echo taken)" taken
  expect "seconds '$value' in tenths" "$(tenths_of "$value")" \
    "$(awk -v s="$value" 'BEGIN { t = int(s * 10 + 1e-9); print (t > 0 ? t : 1) }')"
done
expect_summary
