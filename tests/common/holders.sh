# Sourced by shell tests whose fakes each hold a file of the test's own scratch folder open while
# they run: those fakes, found by that file, are the test's to end, and nothing of anyone else's.
#   holders_of FOLDER        the ids of the processes holding a file below FOLDER open
#   kill_holders_of FOLDER   KILLs them (a test's own clean-up, going through no code it tests)
holders_of() {
  local fd
  for fd in /proc/[0-9]*/fd/*; do
    [[ $(readlink "$fd" 2>/dev/null) == "$1"/* ]] && echo "${fd#/proc/}" | cut -d/ -f1
  done | sort -u
}
kill_holders_of() {
  local pid
  for pid in $(holders_of "$1"); do kill -KILL "$pid" 2>/dev/null || true; done
}
