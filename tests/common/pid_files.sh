# Sourced by the shell tests: the state of a process that a pid file names, where a missing or
# empty file is said as such and never passes for a process that ended.
# "running" or "ended" for the process the file names; "no NAME" when there is no such file.
process_named_by() {
  local pid
  pid=$(cat "$1" 2>/dev/null) || { echo "no ${1##*/}"; return; }
  if [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then echo running; else echo ended; fi
}
# The same, once the process has ended or 10 s have passed.
process_named_by_once_ended() {
  local _
  for _ in $(seq 100); do [ "$(process_named_by "$1")" = running ] || break; sleep 0.1; done
  process_named_by "$1"
}
