#!/usr/bin/env bash
# Runs a command with files limited to KIB KiB, so that writes beyond that fail (EFBIG) instead of
# killing the process.  usage: with-file-size-limit.sh KIB COMMAND...
set -euo pipefail
limit=$1
shift
trap '' XFSZ
# The session's server and its services must be running before the limit: one started under it
# could not save the registry ("File too large").
if [ -n "${WINESERVER:-}" ]; then
  "$(dirname "$0")/ensure-server.sh"
  export MORVEL_SERVER_ENSURED=1
fi
ulimit -f "$limit"
export MORVEL_FILE_SIZE_LIMIT_KIB=$limit
exec "$@"
