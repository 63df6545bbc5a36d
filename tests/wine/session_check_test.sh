#!/usr/bin/env bash
# The architecture check of session.sh: a 32-bit loader that cannot start (as on a kernel without
# 32-bit emulation) must count as "cannot run", say why, and leave the 64-bit build to be used.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# An ELF header the kernel refuses: the same "Exec format error" as a 32-bit loader there.
printf '\177ELF\001\001\001\000garbage' >"$scratch/wine"
chmod +x "$scratch/wine"
failed=0
expect() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: got '$2', wanted '$3'"; failed=1; fi
}

status=0
why=$(MORVEL_WINE32_LOADER=$scratch/wine bash "$here/session.sh" check win32) || status=$?
expect "an unstartable 32-bit loader fails the check" "$status" 1
expect "the check says why" "$(grep -c 'Exec format error' <<<"$why")" 1
expect "pick falls back to win64" \
  "$(MORVEL_WINE32_LOADER=$scratch/wine bash "$here/session.sh" pick 2>/dev/null)" win64
status=0
bash "$here/session.sh" check win64 >/dev/null || status=$?
expect "the 64-bit loader starts" "$status" 0

# A session whose prefix cannot be made stops with one line naming the step, after a second try.
# A loader that answers --version, then exits at once when the prefix is being made.
printf '#!/bin/sh\n[ "$1" = --version ] && exit 0\nexit 1\n' >"$scratch/wine64"
chmod +x "$scratch/wine64"
status=0
why=$(MORVEL_WINE64_LOADER=$scratch/wine64 bash "$here/session.sh" start "$scratch/session" win64 \
  2>&1 >/dev/null) || status=$?
bash "$here/session.sh" stop "$scratch/session"
expect "a failed prefix fails the start" "$status" 1
expect "the start says which step failed" \
  "$(grep -c 'win64 Wine prefix could not be made (wineboot.exe -i, twice)' <<<"$why")" 1
expect "no ready mark is left" "$(ls -A "$scratch/session/wineprefix-win64" 2>/dev/null | grep -c ready)" 0
exit $failed
