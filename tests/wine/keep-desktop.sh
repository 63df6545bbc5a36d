#!/usr/bin/env bash
# Starts the session's desktop keeper and waits until it is on the desktop. Wine's desktop process
# quits about a second after its last program, and the next one to start empties the clipboard: a
# clipboard set by a program that has ended would be gone for a program started a little later.
# Uses MORVEL_DESKTOP_KEEPER (the keeper's exe) and MORVEL_SESSION_DIR from the session's
# variables; exits 1 with one line when the keeper does not come up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${MORVEL_SESSION_DIR:?no Wine session}
log=$dir/keeper.log
# Its output goes to the log, never to a caller's: a test runner would wait for it to close.
MORVEL_SERVER_ENSURED=1 "$here/run-in-wine.sh" "${MORVEL_DESKTOP_KEEPER:?no desktop keeper}" \
  </dev/null >"$log" 2>&1 &
pid=$!
echo "$pid" >"$dir/keeper.pid"
# A cold start on a busy machine takes seconds; a keeper that ends has failed.
for _ in $(seq 600); do
  if grep -q '^ready' "$log"; then exit 0; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
echo "the desktop keeper $MORVEL_DESKTOP_KEEPER did not start: $(tail -n 1 "$log" | tr -d '\r')" >&2
exit 1
