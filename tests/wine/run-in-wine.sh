#!/usr/bin/env bash
# Runs a Windows program under Wine in the session that tests/wine/session.sh started, with the
# session's own loader. The one place that sets the Wine environment for tests and scripts.
# MORVEL_TEST_LOCALE picks the code page: ja_JP.UTF-8 (932, the default) or en_US.UTF-8 (1252);
# MORVEL_WINEDEBUG turns on Wine's trace channels (+module), which are off otherwise.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ] || [ -z "${WINELOADER:-}" ]; then
  echo "run-in-wine: no Wine session; run the tests through tools/test.sh" >&2
  exit 2
fi
[ -n "${MORVEL_SERVER_ENSURED:-}" ] || "$(dirname "$0")/ensure-server.sh"
# Through env, so that this shell itself never tries the locale (glibc need not have it).
exec env WINEDEBUG="${MORVEL_WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" \
  LC_ALL="${MORVEL_TEST_LOCALE:-ja_JP.UTF-8}" "$WINELOADER" "$@"
