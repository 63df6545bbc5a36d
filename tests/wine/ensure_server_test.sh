#!/usr/bin/env bash
# With the session's wineserver gone, a program run through the file-size wrapper brings a new one
# up: not under the wrapper's limit (it could not save the registry), with Wine's background
# services away from the runner's output (which they would hold open until the server ends), and
# with the desktop keeper back.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/supervised.sh"
expect_label="server check"
source "$here/../common/expect.sh"
source "$here/../common/pid_files.sh"
: "${WINESERVER:?no Wine session}" "${WINEPREFIX:?no Wine session}"

# The session's server is in the folder named for the prefix's device and inode.
session_server() {
  local dir pid
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep wineserver || true); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$dir" ] && echo "$pid"
  done
  return 0
}

"$WINESERVER" -k 2>/dev/null || true
# Bounded by a limit only a hang reaches.
timeout -k 5 60 "$WINESERVER" -w 2>/dev/null || true
expect "the session's server is gone" "$(session_server)" ""

status=0
"$here/with-file-size-limit.sh" 1024 "$here/run-in-wine.sh" cmd.exe /c exit 0 2>&1 |
  timeout 120 cat >/dev/null || status=$?
expect "the runner's output closes with the program" "$status" 0
server=$(session_server)
expect "one server runs for the session" "$(wc -w <<<"$server")" 1
expect "that server has no file-size limit" \
  "$(awk '/^Max file size/ { print $4 }' "/proc/${server:-0}/limits" 2>/dev/null)" unlimited
expect "the desktop keeper is back" "$(process_named_by "$MORVEL_SESSION_DIR/keeper.pid")" running
expect_summary
