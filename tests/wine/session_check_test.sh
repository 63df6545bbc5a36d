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

# A step inside the prefix set-up that fails is noticed, though the set-up runs where set -e is
# off: a loader whose wineboot leaves a file where the fonts folder goes, and which otherwise
# answers every call as a good prefix would. Each "wineboot.exe -i" is counted: a half-made
# prefix is made once more, and only once.
cat >"$scratch/wine64" <<'LOADER'
#!/bin/sh
case "$1 ${2:-}" in
  "--version "*) exit 0 ;;
  "wineboot.exe -i")
    echo boot >>"$MORVEL_FAKE_BOOTS"
    mkdir -p "$WINEPREFIX/drive_c/windows" && : >"$WINEPREFIX/drive_c/windows/Fonts" ;;
  "winepath.exe "*) echo 'Z:\\x.reg' ;;
  "reg.exe "*) echo LogPixels ;;
esac
exit 0
LOADER
status=0
why=$(MORVEL_FAKE_BOOTS=$scratch/boots MORVEL_WINE64_LOADER=$scratch/wine64 \
  bash "$here/session.sh" start "$scratch/session2" win64 2>&1 >/dev/null) || status=$?
bash "$here/session.sh" stop "$scratch/session2"
expect "a failed step inside the set-up fails the start" "$status" 1
expect "the start says so" "$(grep -c 'win64 Wine prefix could not be made' <<<"$why")" 1
expect "the prefix was made twice" "$(wc -l <"$scratch/boots" 2>/dev/null || echo 0)" 2
exit $failed
