#!/usr/bin/env bash
# Makes sure the session's wineserver runs, persistent, before a Windows program starts. Where it
# has to start a new one (the session's went away), Wine's background services (services.exe,
# winedevice.exe, ...) are started here too, away from the caller's output: started by the
# program, they would inherit its output and keep a test runner waiting on it until the server
# ends, long after the test.
set -euo pipefail
[ -n "${WINESERVER:-}" ] || exit 0
# Exits 2, doing nothing, when the server runs already.
if "$WINESERVER" -p </dev/null >/dev/null 2>&1; then
  MORVEL_SERVER_ENSURED=1 "$(dirname "$0")/run-in-wine.sh" wineboot.exe </dev/null >/dev/null 2>&1 ||
    true
fi
