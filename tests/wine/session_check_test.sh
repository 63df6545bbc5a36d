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
exit $failed
