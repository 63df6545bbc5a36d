#!/usr/bin/env bash
# Runs a command with files limited to KIB KiB, so that writes beyond that fail (EFBIG) instead of
# killing the process.  usage: with-file-size-limit.sh KIB COMMAND...
set -euo pipefail
limit=$1
shift
trap '' XFSZ
# The session's server must be running before the limit: one started under it could not save the
# registry ("File too large"). Exits 2, doing nothing, when it runs already.
if [ -n "${WINESERVER:-}" ]; then "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true; fi
ulimit -f "$limit"
export MORVEL_FILE_SIZE_LIMIT_KIB=$limit
exec "$@"
