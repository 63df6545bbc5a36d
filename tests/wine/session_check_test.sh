#!/usr/bin/env bash
# The Wine session's scripts against fake loaders and servers: the architecture check, each set-up
# step that fails or hangs, the desktop keeper's failures, a Ctrl-C at each kind of step, and starts
# over files that name processes not the session's.
#   session_check_test.sh FIRST_THREAD_ENDS   (the keeper whose first thread ends at TERM)
# Run by tests/common/contained_run.py, which ends whatever of it is left, whatever the fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/supervised.sh"
first_thread_ends=${1:?usage: session_check_test.sh FIRST_THREAD_ENDS}
scratch=$(mktemp -d)
# Processes of this test's own that stand for other people's, and the fake keepers, each of which
# records itself: ended with the test.
strangers=()
# The name in /tmp where starts once took turns: anyone's file may lie there, and none of this
# test's starts may make one.
old_lock=/tmp/morvel-xvfb-start-$UID.lock
old_lock_found=$([ -e "$old_lock" ] && echo yes || true)
planted_lock=
trap 'for stranger in "${strangers[@]}"; do signal_recorded "$stranger"; done
  [ -z "$planted_lock" ] || rm -f "$planted_lock"
  for keeper_file in "$scratch"/boots-*.keeper; do signal_named_by "$keeper_file" KILL; done
  rm -rf "$scratch"' EXIT
# A start bounded by a limit only a hang reaches, then killed with all it runs: the slowest good
# one, a keeper deaf to TERM, takes its 2 s, then 1 s to be killed. No fake lives longer than the
# whole test may take.
start_limit=20
fake_life=60
# An ELF header the kernel refuses: the same "Exec format error" as a 32-bit loader there.
printf '\177ELF\001\001\001\000garbage' >"$scratch/wine"
chmod +x "$scratch/wine"
# The desktop keeper's exe, which the fake loaders below run by name.
keeper=$scratch/desktop_keeper.exe
: >"$keeper"
expect_label="session check"
source "$here/../common/expect.sh"
source "$here/../common/pid_files.sh"

status=0
why=$(MORVEL_WINE32_LOADER=$scratch/wine bash "$here/session.sh" check win32) || status=$?
expect "an unstartable 32-bit loader fails the check" "$status" 1
expect "the check says why" "$(grep -c 'Exec format error' <<<"$why")" 1
expect "pick falls back to win64" \
  "$(MORVEL_WINE32_LOADER=$scratch/wine bash "$here/session.sh" pick 2>/dev/null)" win64
status=0
bash "$here/session.sh" check win64 >/dev/null || status=$?
expect "the 64-bit loader starts" "$status" 0

# A session whose prefix cannot be made stops with one line naming the step, after a second try.
# A loader that answers --version, then exits at once when the prefix is being made.
printf '#!/bin/sh\n[ "$1" = --version ] && exit 0\nexit 1\n' >"$scratch/wine64"
chmod +x "$scratch/wine64"
status=0
why=$(MORVEL_WINE64_LOADER=$scratch/wine64 bash "$here/session.sh" start "$scratch/session" win64 \
  "$keeper" 2>&1 >/dev/null) || status=$?
bash "$here/session.sh" stop "$scratch/session"
expect "a failed prefix fails the start" "$status" 1
expect "the start says which step failed" \
  "$(grep -c 'win64 Wine prefix could not be made (wineboot.exe -i, twice)' <<<"$why")" 1
expect "no ready mark is left" "$(ls -A "$scratch/session/wineprefix-win64" 2>/dev/null | grep -c ready)" 0

# Each step inside the prefix set-up that fails is noticed, though the set-up runs where set -e is
# off: a loader and a server that answer every call as for a good prefix, but for the one step
# named. Each "wineboot.exe -i" is counted: a half-made prefix is made once more, and only once.
# Sourced by the fake loader and server: `hang_at STEP` hangs there, deaf to INT and TERM as a hung
# Wine program may be, where STEP is the one to hang; each hang recorded in BOOTS.hung, a line a
# hang.
cat >"$scratch/hang_at.sh" <<'HANG'
source "$MORVEL_FAKE_PID_FILES"
hang_at() {
  [ "$MORVEL_FAKE_HANGING" = "$1" ] || return 0
  process_record $$ >>"$MORVEL_FAKE_BOOTS.hung"
  trap '' INT TERM
  exec sleep "$MORVEL_FAKE_LIFE"
}
HANG
cat >"$scratch/wine64" <<'LOADER'
#!/usr/bin/env bash
[ "$1" = --version ] && exit 0
source "${0%/*}/hang_at.sh"
# Every program brings its server up as Wine's do, one that quits once no program runs.
[ -e "$MORVEL_FAKE_BOOTS.server" ] || echo transient >"$MORVEL_FAKE_BOOTS.server"
case "$1 ${2:-}" in
  "wineboot.exe -i")
    echo boot >>"$MORVEL_FAKE_BOOTS"
    : >"$MORVEL_FAKE_WAITS"
    hang_at wineboot-init
    mkdir -p "$WINEPREFIX/drive_c/windows"
    case $MORVEL_FAKE_FAILING in
      fonts-folder) : >"$WINEPREFIX/drive_c/windows/Fonts" ;;
      # A folder where each font goes: the copy cannot write them.
      fonts-copy) for font in /usr/share/wine/fonts/*; do
          mkdir -p "$WINEPREFIX/drive_c/windows/Fonts/${font##*/}"
        done ;;
    esac
    exit 0 ;;
  "wineboot.exe ") hang_at wineboot ;;
  "winepath.exe "*) hang_at winepath; [ "$MORVEL_FAKE_FAILING" != winepath ] && echo 'Z:\\x.reg' ;;
  "regedit.exe "*) hang_at regedit; [ "$MORVEL_FAKE_FAILING" != regedit ] ;;
  "reg.exe "*) hang_at reg; [ "$MORVEL_FAKE_FAILING" != reg ] && echo LogPixels ;;
  *desktop_keeper.exe*)
    write_pid_file "$MORVEL_FAKE_BOOTS.keeper" $$
    case $MORVEL_FAKE_FAILING in
      keeper) echo "cannot start" >&2; exit 1 ;;
      # Wine says why in the console's code page, and ends with a blank line.
      keeper-cp932) cat "$MORVEL_FAKE_KEEPER_WORDS"; printf '\r\n\r\n'; exit 1 ;;
      keeper-silent | keeper-unrecorded) ;;
      keeper-deaf) trap '' TERM ;;
      keeper-first-thread)
        exec "$MORVEL_FAKE_FIRST_THREAD_ENDS" "$MORVEL_FAKE_BOOTS.keeper.lock" "$MORVEL_FAKE_LIFE" ;;
      *) echo ready ;;
    esac
    exec sleep "$MORVEL_FAKE_LIFE" ;;
  *) exit 0 ;;
esac
LOADER
# As Wine's server: -p starts one that stays until -k (exiting 2 where one runs already), and -w
# returns once none runs: at once for a server that quits with its last program, as each fake
# program has ended by then. Its waits are counted from each prefix's making on: server-wait-N is
# the Nth.
cat >"$scratch/wineserver" <<'SERVER'
#!/usr/bin/env bash
source "${0%/*}/hang_at.sh"
up=$MORVEL_FAKE_BOOTS.server
case $1 in
  # A server that takes a second to end once told to, as one with programs to end does.
  -k) if [ -n "${MORVEL_FAKE_SLOW_END:-}" ] && [ -e "$up" ]; then
        (trap '' INT TERM HUP; sleep 1; rm -f "$up") </dev/null >/dev/null 2>&1 &
        : >"$MORVEL_FAKE_BOOTS.told-to-end"
      else
        rm -f "$up"
      fi ;;
  -p) [ "$MORVEL_FAKE_FAILING" != server-persistent ] || exit 1
      [ ! -e "$up" ] || exit 2
      echo persistent >"$up" ;;
  -w) echo wait >>"$MORVEL_FAKE_WAITS"
      wait=server-wait-$(wc -l <"$MORVEL_FAKE_WAITS")
      hang_at "$wait"
      [ "$MORVEL_FAKE_FAILING" != "$wait" ] || exit 1
      [ "$(cat "$up" 2>/dev/null)" != transient ] || rm -f "$up"
      while [ -e "$up" ]; do sleep 0.1; done ;;
esac
SERVER
chmod +x "$scratch/wineserver"
# iconv, failing when asked to.
mkdir "$scratch/bin"
cat >"$scratch/bin/iconv" <<'ICONV'
#!/bin/sh
[ "$MORVEL_FAKE_FAILING" != iconv ] || exit 1
exec /usr/bin/iconv "$@"
ICONV
# cat, refusing keep-desktop.sh every process's stat line when asked to: no record of its keeper
# can be taken there, while the keeper runs.
cat >"$scratch/bin/cat" <<'CAT'
#!/bin/sh
if [ "$MORVEL_FAKE_FAILING" = keeper-unrecorded ]; then
  case $1 in
    /proc/*/stat) ! grep -qa keep-desktop "/proc/$PPID/cmdline" || exit 1 ;;
  esac
fi
exec /bin/cat "$@"
CAT
chmod +x "$scratch/bin/iconv" "$scratch/bin/cat"
# Why the keeper cannot start, as Wine says it in code page 932.
keeper_words="キーパーを起動できません"
iconv -f UTF-8 -t CP932 <<<"$keeper_words" | tr -d '\n' >"$scratch/keeper-words"
# Runs COMMAND in the fake session with STEP failing, or with "hang-STEP" hanging at STEP; its
# files named for "STEP.ROW" where one step has several rows.
# A Wine step ends within 2 s here, one that hangs on purpose within half a second and its grace.
fake_session() {
  local row=$1 failing=${1%.*} hanging= step_seconds=2
  shift
  if [[ $failing == hang-* ]]; then
    hanging=${failing#hang-}
    step_seconds=0.5
  fi
  PATH=$scratch/bin:$PATH MORVEL_FAKE_FAILING=$failing MORVEL_FAKE_HANGING=$hanging \
    MORVEL_FAKE_BOOTS=$scratch/boots-$row MORVEL_FAKE_WAITS=$scratch/waits-$failing \
    MORVEL_FAKE_LIFE=$fake_life MORVEL_FAKE_FIRST_THREAD_ENDS=$first_thread_ends \
    MORVEL_WINE64_LOADER=$scratch/wine64 MORVEL_WINESERVER=$scratch/wineserver \
    MORVEL_KEEPER_WAIT_SECONDS=2 MORVEL_KEEPER_END_SECONDS=1 MORVEL_SESSION_STEP_SECONDS=$step_seconds \
    MORVEL_FAKE_PID_FILES=$here/../common/pid_files.sh MORVEL_FAKE_KEEPER_WORDS=$scratch/keeper-words \
    "$@"
}
# "running" while the fake server of the session with STEP failing is up, else "ended".
fake_server() {
  if [ -e "$scratch/boots-$1.server" ]; then echo running; else echo ended; fi
}
# A start and stop of the fake session with STEP failing (or hanging), run beside the others: its
# status, what it said on standard error, and what the start left (its server, its keeper) in files
# that failed_start reads back into `status`, `why`, `server_before` and `keeper_before`; the
# display's pid file copied where the stop cannot remove it.
start_failing() {
  local session=$scratch/session-$1 status=0
  # An earlier keeper's log, whose "ready" is not the new keeper's.
  mkdir -p "$session"
  echo ready >"$session/keeper.log"
  fake_session "$1" timeout -k 2 "$start_limit" bash "$here/session.sh" start "$session" win64 \
    "$keeper" 2>"$scratch/$1.why" >/dev/null || status=$?
  echo "$status" >"$scratch/$1.status"
  fake_server "$1" >"$scratch/$1.server-before"
  process_named_by "$session/keeper.pid" >"$scratch/$1.keeper-before"
  cp "$session/xvfb.pid" "$scratch/display-$1.pid" 2>/dev/null || true
  fake_session "$1" bash "$here/session.sh" stop "$session"
}
failed_start() {
  status=$(cat "$scratch/$1.status")
  why=$(cat "$scratch/$1.why")
  server_before=$(cat "$scratch/$1.server-before")
  keeper_before=$(cat "$scratch/$1.keeper-before")
}
prefix_steps=(fonts-folder fonts-copy iconv winepath regedit reg server-wait-1 server-wait-2)
later_steps=(server-persistent keeper keeper-cp932 keeper-silent keeper-deaf keeper-first-thread
  keeper-unrecorded)

# Every bounded step hanging alone, deaf to TERM as a hung Wine program may be: the start ends
# after the step's limit and its grace, the hung program killed. A step of the prefix's making
# hangs in both tries and fails the start; one after it is passed over, as is the start of Wine's
# services in ensure-server.sh, hung there through ensure-server.sh. ROW WHERE STATUS HANGS.
hang_rows=(
  "wineboot-init start 1 2" "server-wait-1 start 1 2" "winepath start 1 2" "regedit start 1 2"
  "server-wait-2 start 1 2" "reg start 1 2" "server-wait-3 start 0 1" "wineboot start 0 1"
  "wineboot.ensure ensure-server 0 1"
)
# The start of Wine's services in ensure-server.sh, with the server gone, hanging: as start_failing.
ensure_hanging() {
  local row=hang-$1 status=0
  (export WINEPREFIX=$scratch/session-$row/wineprefix DISPLAY=:0 WINELOADER=$scratch/wine64 \
     WINESERVER=$scratch/wineserver
   fake_session "$row" timeout -k 2 "$start_limit" bash "$here/ensure-server.sh") \
    >/dev/null 2>"$scratch/$row.why" || status=$?
  fake_session "$row" "$scratch/wineserver" -k
  echo "$status" >"$scratch/$row.status"
}
# Every failing and hanging start side by side, each in a session of its own.
for step in "${prefix_steps[@]}" "${later_steps[@]}"; do start_failing "$step" & done
for row in "${hang_rows[@]}"; do
  read -r step where _ <<<"$row"
  if [ "$where" = start ]; then start_failing "hang-$step" & else ensure_hanging "$step" & fi
done
wait

# Where the failing step is a program, or the wait for the server to end, the server it brought up
# runs on after the start: the stop ends it all the same.
for step in "${prefix_steps[@]}"; do
  failed_start "$step"
  expect "$step: a failed step inside the set-up fails the start" "$status" 1
  expect "$step: the start says so" "$(grep -c 'win64 Wine prefix could not be made' <<<"$why")" 1
  expect "$step: the prefix was made twice" "$(wc -l <"$scratch/boots-$step" 2>/dev/null || echo 0)" 2
  case $step in
    winepath | regedit | reg | server-wait-*)
      expect "$step: the failed start left its server up" "$server_before" running ;;
  esac
  expect "$step: after the stop, no server" "$(fake_server "$step")" ended
done
for row in "${hang_rows[@]}"; do
  read -r step where wanted_status hangs <<<"$row"
  expect "$step hung, deaf to TERM: the $where ends, bounded" \
    "$(cat "$scratch/hang-$step.status" 2>/dev/null)" "$wanted_status"
  [ "$wanted_status" = 0 ] ||
    expect "$step hung: the start says so" \
      "$(grep -c 'win64 Wine prefix could not be made' "$scratch/hang-$step.why")" 1
  expect "$step hung: it hung $hangs times" "$(wc -l <"$scratch/boots-hang-$step.hung" 2>/dev/null || echo 0)" \
    "$hangs"
  while read -r hung; do
    expect "$step hung: the hung program ($hung) was killed" \
      "$(recorded_process_runs "$hung" && echo running || echo ended)" ended
  done <"$scratch/boots-hang-$step.hung"
  expect "$step hung: after the stop, no server" "$(fake_server "hang-$step")" ended
done

# A Ctrl-C, as a terminal sends it (INT to the run's process group), while the prefix is made,
# while Wine's services start, and while a keeper that TERM does not end is awaited, each step
# hanging far longer, deaf to INT and TERM; and a TERM to the start's own process alone, as some CI
# runners cancel a job. At a Ctrl-C the start is run by a caller without traps that runs it twice:
# the start dies of the signal, so the caller stops too and the second start never begins. At the
# TERM, a caller that keeps how the start ended sees it die of TERM. Each ends within its step's
# grace (5 s), nothing of it runs on, and a prefix whose making was interrupted is made again by
# the next start. ROW SIGNAL TO.
interrupt_rows=("hang-wineboot-init.int INT group" "hang-wineboot.int INT group"
  "keeper-first-thread.int INT group" "hang-wineboot-init.term TERM process")
# Runs one row as a job of its own (a process group, as a shell gives a command it runs), then
# signals it once its step is reached; its results in ROW.* files.
interrupt_row() {
  local step=$1 signal=$2 to=$3 session=$scratch/session-$1 reached run status caller
  caller=(bash -c '"$@"; touch "$0.second"; "$@"' "$scratch/$step")
  [ "$to" = group ] ||
    caller=(python3 "$here/../common/recording_caller.py" "$scratch/$step" "$start_limit")
  set -m
  fake_session "$step" env MORVEL_SESSION_STEP_SECONDS=60 MORVEL_KEEPER_WAIT_SECONDS=60 \
    "${caller[@]}" bash "$here/session.sh" start "$session" win64 "$keeper" >/dev/null 2>&1 &
  run=$!
  set +m
  reached=$scratch/boots-$step.hung
  [[ $step != keeper-first-thread* ]] || reached=$scratch/boots-$step.keeper
  for _ in $(seq 100); do [ ! -s "$reached" ] || break; sleep 0.1; done
  [ -s "$reached" ] && echo reached >"$scratch/$step.reached"
  # The start, by the number its caller keeps unreaped until it ends.
  if [ "$to" = group ]; then kill -s "$signal" -- "-$run"; else kill -s "$signal" "$(cat "$scratch/$step.pid")"; fi
  local interrupted_at=${EPOCHREALTIME//[!0-9]/}
  # Bounded by a limit only a hang reaches: twice the grace and more.
  for _ in $(seq 150); do [ "$(jobs -rp)" = "$run" ] || break; sleep 0.1; done
  status=ended
  [ "$(jobs -rp)" != "$run" ] || { status="still running"; kill -KILL -- "-$run"; }
  wait "$run" 2>/dev/null || status=$?
  echo "$(((${EPOCHREALTIME//[!0-9]/} - interrupted_at) / 1000))" >"$scratch/$step.took"
  echo "$status" >"$scratch/$step.status"
  pgrep -g "$run" | tr '\n' ' ' >"$scratch/$step.left" || true
}
for row in "${interrupt_rows[@]}"; do
  read -r step signal to <<<"$row"
  interrupt_row "$step" "$signal" "$to" &
done
wait
for row in "${interrupt_rows[@]}"; do
  read -r step signal to <<<"$row"
  what="$signal to the $to at $step"
  took=$(cat "$scratch/$step.took" 2>/dev/null || echo 0)
  echo "session check: $what ended the start in $took ms"
  expect "$what: the step was reached" "$(cat "$scratch/$step.reached" 2>/dev/null)" reached
  if [ "$to" = group ]; then
    expect "$what: the caller stops with the start" "$(cat "$scratch/$step.status")" 130
    expect "$what: the second start never begins" "$(ls "$scratch/$step.second" 2>/dev/null)" ""
  else
    expect "$what: the start dies of it" "$(cat "$scratch/$step.ended" 2>/dev/null)" -15
  fi
  expect "$what: within its step's grace" "$([ "$took" -lt 9000 ] && echo within || echo "$took ms")" within
  expect "$what: nothing of it runs" "$(cat "$scratch/$step.left")" ""
  expect "$what: no server" "$(fake_server "$step")" ended
  expect "$what: no display" "$(process_named_by_once_ended "$scratch/session-$step/xvfb.pid")" \
    "no xvfb.pid"
done
status=0
fake_session hang-wineboot-init.int env MORVEL_FAKE_HANGING= timeout -k 2 "$start_limit" \
  bash "$here/session.sh" start "$scratch/session-hang-wineboot-init.int" win64 "$keeper" \
  >/dev/null 2>&1 || status=$?
expect "after a Ctrl-C in the prefix's making, the next start makes it and succeeds" \
  "$status $(wc -l <"$scratch/boots-hang-wineboot-init.int")" "0 2"
fake_session hang-wineboot-init.int bash "$here/session.sh" stop "$scratch/session-hang-wineboot-init.int"

# After the prefix: the server that must stay, and the desktop keeper (ending, or never saying it
# is ready), each failing alone, fail the start with exactly one line that says what happened.
# Once stopped, nothing of the session runs: no server, no display, no keeper.
# A keeper deaf to being asked to end is killed, as is one whose first thread ends while another
# runs on, and one of which no record can be taken.
for step in "${later_steps[@]}"; do
  failed_start "$step"
  expect "$step: its failure fails the start" "$status" 1
  case $step in
    server-persistent) wanted="session: the wineserver could not be started" ;;
    keeper) wanted="session: the desktop keeper $keeper did not start: it ended with exit code 1: cannot start" ;;
    keeper-cp932) wanted="session: the desktop keeper $keeper did not start: it ended with exit code 1: $keeper_words" ;;
    keeper-silent | keeper-deaf | keeper-first-thread)
      wanted="session: the desktop keeper $keeper did not start: it did not say ready within 2 s" ;;
    keeper-unrecorded)
      wanted="session: the desktop keeper $keeper did not start: it runs, but no record of its process could be kept" ;;
  esac
  expect "$step: the start says so, in one line" "$why" "$wanted"
  expect "$step: after the stop, no display" "$(process_named_by_once_ended "$scratch/display-$step.pid")" ended
  [ "$step" = server-persistent ] && continue
  expect "$step: the failed start had its server up" "$server_before" running
  expect "$step: after the stop, no server" "$(fake_server "$step")" ended
  case $step in
    keeper*) expect "$step: the failed start leaves no keeper.pid" "$keeper_before" "no keeper.pid" ;;
  esac
done
for step in keeper-silent keeper-deaf keeper-unrecorded; do
  expect "$step: the keeper that never said ready was ended" \
    "$(process_named_by_once_ended "$scratch/boots-$step.keeper")" ended
done
# Its stat line says Z from its first TERM on: its lock tells while any thread of it runs.
expect "keeper-first-thread: the keeper whose first thread ended was killed" \
  "$(timeout 10 flock "$scratch/boots-keeper-first-thread.keeper.lock" echo ended)" ended
# The same loader and server with no step failing: the start succeeds, so each case above failed
# for its own step. A second start over the running session takes it over at once, though its
# server stays until killed.
# A variable of the caller's that the keeper's start uses for its own is no part of it.
status=0
fake_session none env what="it ended" timeout -k 2 "$start_limit" bash "$here/session.sh" start \
  "$scratch/session-none" win64 "$keeper" >/dev/null 2>&1 || status=$?
expect "no step failing: the start succeeds" "$status" 0
expect "no step failing: one boot" "$(wc -l <"$scratch/boots-none" 2>/dev/null || echo 0)" 1
expect "the desktop keeper runs" "$(process_named_by "$scratch/session-none/keeper.pid")" running
cp "$scratch/session-none/keeper.pid" "$scratch/first-keeper.pid" 2>/dev/null || true
# The display's server by its record: an Xvfb ended and started again takes the same display.
first_display="$(cat "$scratch/session-none/xvfb.pid" 2>/dev/null || echo "no xvfb.pid") on \
$(cat "$scratch/session-none/xvfb.display" 2>/dev/null || echo "no xvfb.display")"
status=0
fake_session none timeout -k 2 "$start_limit" bash "$here/session.sh" start "$scratch/session-none" \
  win64 "$keeper" >/dev/null 2>&1 || status=$?
expect "a second start over a running session succeeds" "$status" 0
expect "a second start keeps the session's display and its Xvfb" \
  "$(cat "$scratch/session-none/xvfb.pid" 2>/dev/null) on \
$(cat "$scratch/session-none/xvfb.display" 2>/dev/null)" "$first_display"
expect "that Xvfb runs" "$(process_named_by "$scratch/session-none/xvfb.pid")" running
expect "a second start ends the first one's keeper" \
  "$(process_named_by_once_ended "$scratch/first-keeper.pid")" ended
expect "a second start has its own keeper running" \
  "$(process_named_by "$scratch/session-none/keeper.pid")" running
cp "$scratch/session-none/keeper.pid" "$scratch/second-keeper.pid" 2>/dev/null || true
# A display no X server serves.
for number in $(seq 700 999); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || break
done
# The session's Xvfb, recorded with a display it does not serve, is not taken for that display's
# server: the start ends it and makes another.
cp "$scratch/session-none/xvfb.pid" "$scratch/first-display.pid" 2>/dev/null || true
echo ":$number" >"$scratch/session-none/xvfb.display"
status=0
fake_session none timeout -k 2 "$start_limit" bash "$here/session.sh" start "$scratch/session-none" \
  win64 "$keeper" >"$scratch/none.env" 2>/dev/null || status=$?
expect "a start over its display named wrong succeeds" "$status" 0
expect "a start over its display named wrong ends that Xvfb" \
  "$(process_named_by_once_ended "$scratch/first-display.pid")" ended
expect "a start over its display named wrong has a display running" \
  "$(process_named_by "$scratch/session-none/xvfb.pid")" running

# The server gone, and brought back by a program's start through ensure-server.sh, while keeper.pid
# names another process (the session's keeper went with the server, and its number was handed
# on): by its bare number, and by a record of another start time. A keeper of the session's own
# comes up, and that process is not signalled.
sleep "$fake_life" &
strangers+=("$(process_record $!)")
read -r other_pid other_start other_boot <<<"${strangers[-1]}"
for file_holds in "$other_pid" "$other_pid $((other_start + 1)) $other_boot"; do
  fake_session none "$scratch/wineserver" -k
  signal_named_by "$scratch/session-none/keeper.pid" KILL
  echo "$file_holds" >"$scratch/session-none/keeper.pid"
  status=0
  (source "$scratch/none.env" &&
    fake_session none timeout -k 2 "$start_limit" bash "$here/ensure-server.sh") >/dev/null 2>&1 ||
    status=$?
  expect "with keeper.pid holding '$file_holds': the server comes back" "$status $(fake_server none)" \
    "0 running"
  expect "with keeper.pid holding '$file_holds': its process still runs" \
    "$(recorded_process_runs "${strangers[-1]}" && echo running)" running
  expect "with keeper.pid holding '$file_holds': a keeper of the session's own runs" \
    "$(process_named_by "$scratch/session-none/keeper.pid") \
$(grep -c "^$other_pid " "$scratch/session-none/keeper.pid")" "running 0"
done
cp "$scratch/session-none/keeper.pid" "$scratch/second-keeper.pid" 2>/dev/null || true
fake_session none bash "$here/session.sh" stop "$scratch/session-none"
expect "the stop ends the desktop keeper" "$(process_named_by_once_ended "$scratch/second-keeper.pid")" ended

# A start over the files of a run that was killed: its pid files name processes that are not the
# session's (the numbers handed on since), one recorded with another start time, one as a bare
# number, and its display is now served by an X server the session did not start. The start makes
# a display and a keeper of its own and says nothing; neither it nor the stop signals those
# processes, nor takes over that server.
stale=$scratch/session-stale
mkdir -p "$stale"
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -nolisten tcp </dev/null >/dev/null 2>&1 &
strangers+=("$(process_record $!)")
read -r -t 20 number <&"$display_fd" || number=none
exec {display_fd}<&-
sleep "$fake_life" &
strangers+=("$(process_record $!)")
sleep "$fake_life" &
strangers+=("$(process_record $!)")
read -r pid start boot <<<"${strangers[-2]}"
echo "$pid $((start - 1)) $boot" >"$stale/xvfb.pid"
echo "${strangers[-1]%% *}" >"$stale/keeper.pid"
echo ":$number" >"$stale/xvfb.display"
status=0
said=$(fake_session none timeout -k 2 "$start_limit" bash "$here/session.sh" start "$stale" win64 \
  "$keeper" 2>&1 >"$scratch/stale.env") || status=$?
expect "over a killed run's files: the start succeeds" "$status" 0
expect "over a killed run's files: the start says nothing" "$said" ""
display=$(cat "$stale/xvfb.display" 2>/dev/null)
expect "over a killed run's files: a display of its own runs" "$(process_named_by "$stale/xvfb.pid")" running
expect "over a killed run's files: its display is not the other X server's" "${display:-none}" \
  "$([ "$display" != ":$number" ] && echo "${display:-none}")"
expect "over a killed run's files: the session is given that display" \
  "$(source "$scratch/stale.env" && echo "$DISPLAY")" "${display:-none}"
expect "over a killed run's files: a keeper of its own runs" "$(process_named_by "$stale/keeper.pid")" running
cp "$stale/xvfb.pid" "$scratch/stale-display.pid" 2>/dev/null || true
fake_session none bash "$here/session.sh" stop "$stale"
expect "over a killed run's files: the stop ends its display" \
  "$(process_named_by_once_ended "$scratch/stale-display.pid")" ended
# The same files met by a stop alone, as after a start that was killed before it wrote its own.
echo "$pid $((start - 1)) $boot" >"$stale/xvfb.pid"
echo "${strangers[-1]%% *}" >"$stale/keeper.pid"
echo ":$number" >"$stale/xvfb.display"
fake_session none bash "$here/session.sh" stop "$stale"
for stranger in "${strangers[@]}"; do
  expect "over a killed run's files: process ${stranger%% *} named by them still runs after both stops" \
    "$(recorded_process_runs "$stranger" && echo running)" running
done
# The stop, run in full whatever comes meanwhile, and returning only once the session has ended,
# against a server that takes a second to end once told to. A stop run by a caller without traps
# that runs it twice, given a Ctrl-C three times while the server ends, still ends the server, the
# keeper and the display, then dies of the Ctrl-C: the caller stops, its second stop never begun.
# A stop left alone returns with the server ended. A display deaf to TERM is killed.
mkdir "$scratch/xvfb-bin"
cat >"$scratch/xvfb-bin/Xvfb" <<'XVFB'
#!/usr/bin/env bash
# As Xvfb -displayfd FD ...: deaf to TERM; never giving a display; or not before its third try.
echo try >>"$MORVEL_FAKE_BOOTS.xvfb-tries"
case $MORVEL_FAKE_XVFB in
  deaf) trap '' TERM; echo 4321 >&"$2"; exec sleep "$MORVEL_FAKE_LIFE" ;;
  never) exit 1 ;;
  third) [ "$(wc -l <"$MORVEL_FAKE_BOOTS.xvfb-tries")" -ge 3 ] || exit 1; exec /usr/bin/Xvfb "$@" ;;
esac
XVFB
chmod +x "$scratch/xvfb-bin/Xvfb"
# Starts the session of ROW, with the fake Xvfb of KIND where one is given; its files kept aside.
good_start() {
  local row=$1 kind=${2:-} path=$PATH status=0
  [ -z "$kind" ] || path=$scratch/xvfb-bin:$scratch/bin:$PATH
  fake_session "$row" env PATH="$path" MORVEL_FAKE_XVFB="$kind" timeout -k 2 "$start_limit" \
    bash "$here/session.sh" start "$scratch/session-$row" win64 "$keeper" >/dev/null \
    2>"$scratch/$row.why" || status=$?
  echo "$status" >"$scratch/$row.status"
  for file in xvfb.pid keeper.pid; do
    cp "$scratch/session-$row/$file" "$scratch/$row.$file" 2>/dev/null || true
  done
}
# What of the session of ROW runs, read the moment its stop has returned.
session_left() {
  echo "server $(fake_server "$1"), keeper $(process_named_by "$scratch/$1.keeper.pid"),\
 display $(process_named_by "$scratch/$1.xvfb.pid")"
}
ended_session="server ended, keeper ended, display ended"
stop_deaf_display() {
  good_start stop-deaf-display deaf
  fake_session stop-deaf-display bash "$here/session.sh" stop "$scratch/session-stop-deaf-display"
  session_left stop-deaf-display >"$scratch/stop-deaf-display.left"
}
stop_alone() {
  good_start stop-alone
  MORVEL_FAKE_SLOW_END=1 fake_session stop-alone bash "$here/session.sh" stop \
    "$scratch/session-stop-alone"
  session_left stop-alone >"$scratch/stop-alone.left"
}
stop_interrupted() {
  local run status=0
  good_start stop-int
  set -m
  MORVEL_FAKE_SLOW_END=1 fake_session stop-int bash -c '"$@"; touch "$0"; "$@"' \
    "$scratch/stop-int.second" bash "$here/session.sh" stop "$scratch/session-stop-int" &
  run=$!
  set +m
  # Once the server is told to end.
  for _ in $(seq 250); do [ ! -e "$scratch/boots-stop-int.told-to-end" ] || break; sleep 0.02; done
  for _ in 1 2 3; do kill -INT -- "-$run" 2>/dev/null || true; sleep 0.1; done
  wait "$run" || status=$?
  session_left stop-int >"$scratch/stop-int.left"
  echo "$status" >"$scratch/stop-int.stop-status"
}
# A display that ends without one is tried again; one that never gives one fails the start at
# once, with its one line.
display_tries() {
  good_start "display-$1" "$1"
  fake_session "display-$1" bash "$here/session.sh" stop "$scratch/session-display-$1"
}
# Another user's FIFO, or their file with a lock held on it, at the name in /tmp where starts once
# took turns, changes no start. Planted only where nothing was there when this test began, and
# removed after; where something was, the start meets that instead.
planted_starts() {
  local planted
  if [ -n "$old_lock_found" ]; then
    good_start planted-found
    fake_session planted-found bash "$here/session.sh" stop "$scratch/session-planted-found"
    return
  fi
  for planted in fifo locked; do
    if [ "$planted" = fifo ]; then
      mkfifo "$old_lock"
    else
      : >"$old_lock"
      (flock 9 && exec sleep "$fake_life") 9>"$old_lock" &
      echo "$(process_record $!)" >"$scratch/lock-holder"
    fi
    chown nobody "$old_lock" 2>/dev/null || true
    good_start "planted-$planted"
    fake_session "planted-$planted" bash "$here/session.sh" stop "$scratch/session-planted-$planted"
    signal_recorded "$(cat "$scratch/lock-holder" 2>/dev/null)"
    rm -f "$old_lock"
  done
}
if [ -z "$old_lock_found" ]; then
  expect "no start made anything at $old_lock" "$(ls -d "$old_lock" 2>/dev/null)" ""
  [ -e "$old_lock" ] || planted_lock=$old_lock
fi
rows=(stop_deaf_display stop_alone stop_interrupted "display_tries third" "display_tries never"
  planted_starts)
# Waited for by number: the strangers above run on.
row_jobs=()
for row in "${rows[@]}"; do
  $row &
  row_jobs+=($!)
done
wait "${row_jobs[@]}"
expect "a stop returns once the session has ended" "$(cat "$scratch/stop-alone.left")" "$ended_session"
expect "a stop given three Ctrl-Cs ends the session all the same" "$(cat "$scratch/stop-int.left")" \
  "$ended_session"
expect "a stop given three Ctrl-Cs dies of it" "$(cat "$scratch/stop-int.stop-status")" 130
expect "a stop given three Ctrl-Cs: its caller stops, its second stop never begun" \
  "$(ls "$scratch/stop-int.second" 2>/dev/null)" ""
expect "a stop kills a display deaf to TERM" "$(cat "$scratch/stop-deaf-display.left")" "$ended_session"
expect "an Xvfb that ends without a display twice: the third try gives the session one" \
  "$(cat "$scratch/display-third.status") $(wc -l <"$scratch/boots-display-third.xvfb-tries")" "0 3"
expect "an Xvfb that never gives a display: the start fails with one line, after five tries" \
  "$(cat "$scratch/display-never.status") $(cat "$scratch/display-never.why") \
$(wc -l <"$scratch/boots-display-never.xvfb-tries")" \
  "1 session: the virtual display (Xvfb) did not start (5 tries): see $scratch/session-display-never/xvfb.log 5"
planted=(fifo locked)
[ -z "$old_lock_found" ] || planted=(found)
for file in "${planted[@]}"; do
  expect "another user's $file at $old_lock: the start succeeds" \
    "$(cat "$scratch/planted-$file.status" 2>/dev/null) $(cat "$scratch/planted-$file.why" 2>/dev/null)" "0 "
done
expect_summary
