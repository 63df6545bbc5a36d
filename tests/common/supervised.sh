# Sourced near the top of each script that a user, CI or another script runs, once its settings
# and arguments are checked and before it changes folder: the script starts itself again under
# supervisor.py, which stands in its place and ends it, and whatever it started, at a signal, then
# dies of that signal. What the script needs done at its end it asks for here:
#   at_end COMMAND...      run once the script has ended, however it ended
#   at_signal COMMAND...   run only where it was ended by a signal
# Each runs after the script, in the folder it was asked from, where no further Ctrl-C reaches it.
# Debian's own python3, which set-up installs: it starts in milliseconds, where a version manager's
# shim first on PATH can take a quarter of a second, at every script.
if [ "${MORVEL_SUPERVISOR:-}" != "$PPID" ]; then
  if [ ! -x /usr/bin/python3 ]; then
    # A machine as fresh as can be: its set-up, which brings python3, runs first, unsupervised
    # (apt-get ends at a signal by itself).
    [ "${0##*/}" = setup.sh ] || "$(dirname "${BASH_SOURCE[0]}")/../../tools/setup.sh"
  fi
  if [ -x /usr/bin/python3 ]; then
    exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/supervisor.py" bash "$0" "$@"
  fi
fi

supervised_ask() {
  local file=$1
  shift
  printf '(cd %q && %s) || true\n' "$PWD" "$(printf '%q ' "$@")" >>"$file"
}
at_end() { supervised_ask "${MORVEL_AT_END:?not supervised}" "$@"; }
at_signal() { supervised_ask "${MORVEL_AT_SIGNAL:?not supervised}" "$@"; }
