# Sourced by the Wine session's scripts and the shell tests: pid files that name one process, not a
# number. A run that ends without cleaning up (killed, cancelled, the machine rebooted) leaves its
# pid files behind, and their numbers are handed to other processes. So a record is "PID START
# BOOT": the id, the process's start time in clock ticks since boot (/proc/PID/stat, field 22) and
# the boot's id. A process is taken for the one recorded, to be reused or signalled, only when all
# three match.

# The record of the running process PID; fails, printing nothing, when there is none (a process
# that ended and waits to be reaped included).
process_record() {
  local stat fields boot
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # The fields after the command name, which may itself hold spaces and parentheses.
  read -r -a fields <<<"${stat##*) }"
  boot=$(cat /proc/sys/kernel/random/boot_id) || return 1
  # fields[0] is field 3 of the line, the state: the start time, field 22, is fields[19].
  [ "${fields[0]:-}" != Z ] && [ -n "${fields[19]:-}" ] || return 1
  echo "$1 ${fields[19]} $boot"
}

# True when TEXT has the form of a record.
is_record() {
  [[ $1 =~ ^[0-9]+\ [0-9]+\ [0-9a-f-]+$ ]]
}

# True when RECORD names a process that still runs: the same id, started at the same time, since
# the same boot.
recorded_process_runs() {
  local now
  is_record "$1" || return 1
  now=$(process_record "${1%% *}") || return 1
  [ "$now" = "$1" ]
}

# Sends SIGNAL (TERM by default) to the process RECORD names, only while it runs; succeeds either way.
signal_recorded() {
  local record=$1 signal=${2:-TERM}
  recorded_process_runs "$record" || return 0
  kill -s "$signal" "${record%% *}" 2>/dev/null || true
}

# Writes the record of PID to FILE; fails, leaving no file, when PID has already ended.
write_pid_file() {
  local record
  rm -f "$1"
  record=$(process_record "$2") || return 1
  echo "$record" >"$1"
}

# The state of the process a pid file names: "running" or "ended"; "no NAME" when there is no such
# file, "empty NAME" when it holds nothing and "unreadable NAME" when it holds no record (a bare
# number included): a check never takes a file it cannot read for a process that ended.
process_named_by() {
  local record
  record=$(cat "$1" 2>/dev/null) || { echo "no ${1##*/}"; return; }
  if [ -z "$record" ]; then
    echo "empty ${1##*/}"
  elif ! is_record "$record"; then
    echo "unreadable ${1##*/}"
  elif recorded_process_runs "$record"; then
    echo running
  else
    echo ended
  fi
}

# The same, once the process has ended or 10 s have passed.
process_named_by_once_ended() {
  local _
  for _ in $(seq 100); do [ "$(process_named_by "$1")" = running ] || break; sleep 0.1; done
  process_named_by "$1"
}

# Sends SIGNAL (TERM by default) to the process FILE names, only where the file names one that
# runs; succeeds either way.
signal_named_by() {
  local record
  record=$(cat "$1" 2>/dev/null) || return 0
  signal_recorded "$record" "${2:-}"
}
