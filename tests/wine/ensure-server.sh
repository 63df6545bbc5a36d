#!/usr/bin/env bash
# Makes sure the session's wineserver runs, persistent, before a Windows program starts. Where it
# has to start a new one (the session's went away), Wine's background services (services.exe,
# winedevice.exe, ...) are started here too, away from the caller's output: started by the
# program, they would inherit its output and keep a test runner waiting on it until the server
# ends, long after the test. The session's desktop keeper went with the old server: it comes back.
set -euo pipefail
[ -n "${WINESERVER:-}" ] || exit 0
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session_settings.sh"
check_session_settings
source "$here/../common/supervised.sh"
# Exits 2, doing nothing, when the server runs already.
if "$WINESERVER" -p </dev/null >/dev/null 2>&1; then
  bounded env MORVEL_SERVER_ENSURED=1 "$here/run-in-wine.sh" wineboot.exe </dev/null >/dev/null 2>&1 ||
    true
  if [ -n "${MORVEL_DESKTOP_KEEPER:-}" ]; then "$here/keep-desktop.sh"; fi
fi
