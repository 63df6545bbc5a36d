# Sourced by the Wine session's scripts: their settings in seconds, checked by
# check_session_settings before anything starts, and `bounded`, which every Wine program run to its
# end and every wait for the server to end goes through.
#   MORVEL_SESSION_STEP_SECONDS   a bounded step's limit (300 by default)
#   MORVEL_KEEPER_WAIT_SECONDS    how long the desktop keeper may take to say it is ready (60)
#   MORVEL_KEEPER_END_SECONDS     how long a keeper asked to end may take before it is killed, and
#                                 one that has ended to be reaped (5)
source "$(dirname "${BASH_SOURCE[0]}")/../common/settings.sh"

check_session_settings() {
  step_seconds=${MORVEL_SESSION_STEP_SECONDS:-300}
  keeper_wait_seconds=${MORVEL_KEEPER_WAIT_SECONDS:-60}
  keeper_end_seconds=${MORVEL_KEEPER_END_SECONDS:-5}
  check_seconds MORVEL_SESSION_STEP_SECONDS "$step_seconds"
  check_seconds MORVEL_KEEPER_WAIT_SECONDS "$keeper_wait_seconds"
  check_seconds MORVEL_KEEPER_END_SECONDS "$keeper_end_seconds"
  # The grace between TERM and KILL: the step's limit, up to 5 s.
  kill_after=$step_seconds
  [ "$((10#${step_seconds%%.*}))" -lt 5 ] || kill_after=5
}

# Runs a step to its end, within step_seconds: then TERM, then KILL after kill_after, since Wine
# answers TERM by ending one thread and a hung program with others lives on. In the caller's own
# process group (--foreground), where a Ctrl-C reaches the step as it reaches the caller: timeout
# would otherwise move it to a group of its own, out of the terminal's reach.
bounded() {
  timeout --foreground -k "$kill_after" "$step_seconds" "$@"
}
