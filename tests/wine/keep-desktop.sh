#!/usr/bin/env bash
# Starts the session's desktop keeper and waits until it is on the desktop. Wine's desktop process
# quits about a second after its last program, and the next one to start empties the clipboard: a
# clipboard set by a program that has ended would be gone for a program started a little later.
# Uses MORVEL_DESKTOP_KEEPER (the keeper's exe) and MORVEL_SESSION_DIR from the session's
# variables; exits 1 with one line saying what happened when the keeper does not come up: it
# ended (its exit code and Wine's last words), it did not say "ready" in time
# (MORVEL_KEEPER_WAIT_SECONDS), or it runs but cannot be followed. Every wait here has an end, and
# a keeper that does not come up is ended; one of an interrupted start, by the supervisor.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/pid_files.sh"
source "$here/session_settings.sh"
check_session_settings
dir=${MORVEL_SESSION_DIR:-}
keeper=${MORVEL_DESKTOP_KEEPER:-}
if [ ! -d "$dir" ] || [ ! -f "$keeper" ]; then
  echo "keep-desktop.sh: MORVEL_SESSION_DIR must name the session's folder and MORVEL_DESKTOP_KEEPER the keeper, not '$dir' and '$keeper'" >&2
  exit 2
fi
source "$here/../common/supervised.sh"
log=$dir/keeper.log
what=
status=0
pid=
# Tenths of a second on the clock, for waits given in decimal seconds.
tenths_now() {
  local micro=${EPOCHREALTIME//[!0-9]/}
  echo $((10#$micro / 100000))
}
# Waits up to TENTHS for the keeper to end, as bash's own table of its jobs tells (its number
# alone may name someone else's process once it is reaped); its exit code in `status`. Fails while
# it still runs: no wait here is without an end. Bash's note of a job killed is no part of the
# one-line failure.
keeper_ends_within() {
  local deadline=$(($(tenths_now) + $1))
  while [ -n "$(jobs -rp)" ]; do
    [ "$(tenths_now)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
  wait "$pid" || status=$?
} 2>/dev/null
# Sends SIGNAL to the keeper by its number, only while bash's table lists it running: not yet
# reaped, that number is still the keeper's, even where its first thread has ended (its stat line
# then says Z, and no record of it matches) while another runs on.
signal_keeper() {
  [ "$(jobs -rp)" = "$pid" ] && kill -s "$1" "$pid" 2>/dev/null || true
}
# Asked to end, then killed if it has not within the end's limit.
end_keeper() {
  signal_keeper TERM
  keeper_ends_within "$end_tenths" && return 0
  signal_keeper KILL
  keeper_ends_within "$end_tenths"
}
end_tenths=$(tenths_of "$keeper_end_seconds")
at_signal rm -f "$dir/keeper.pid"

# One keeper at a time: an earlier one of the session's, where it still runs, is ended.
signal_named_by "$dir/keeper.pid"
rm -f "$dir/keeper.pid"
# Emptied here, not by the keeper's own redirection, which could come after a look at the log
# found an earlier keeper's "ready".
: >"$log"
# Its output goes to the log, never to a caller's: a test runner would wait for it to close.
MORVEL_SERVER_ENSURED=1 "$here/run-in-wine.sh" "$keeper" </dev/null >>"$log" 2>&1 &
pid=$!
# Nothing is recorded for a keeper that has ended already: the loop below finds it so.
record=$(process_record "$pid") && echo "$record" >"$dir/keeper.pid" || record=

# The log's last line with text, in UTF-8: Wine says why a program cannot start in the console's
# code page (932 in the session).
last_words() {
  local line
  line=$(tr -d '\r' <"$log" | grep -av '^[[:space:]]*$' | tail -n 1 || true)
  if iconv -f UTF-8 -t UTF-8 <<<"$line" >/dev/null 2>&1; then
    echo "$line"
  else
    iconv -f CP932 -t UTF-8 <<<"$line" 2>/dev/null || LC_ALL=C tr -c '[:print:]\n' '?' <<<"$line"
  fi
}
# A cold start on a busy machine takes seconds.
deadline=$(($(tenths_now) + $(tenths_of "$keeper_wait_seconds")))
while ! grep -q '^ready' "$log"; do
  if ! recorded_process_runs "$record"; then
    # It has ended, or its record could not be taken or no longer matches.
    if keeper_ends_within "$end_tenths"; then
      said=$(last_words)
      what="it ended with exit code $status${said:+: $said}"
    else
      end_keeper || true
      what="it runs, but no record of its process could be kept"
    fi
    break
  fi
  if [ "$(tenths_now)" -ge "$deadline" ]; then
    end_keeper || true
    what="it did not say ready within $keeper_wait_seconds s"
    break
  fi
  sleep 0.1
done
[ -z "$what" ] && exit 0
rm -f "$dir/keeper.pid"
echo "the desktop keeper $keeper did not start: $what" >&2
exit 1
