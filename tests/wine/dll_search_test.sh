#!/usr/bin/env bash
# Where the real morvel.exe lets Windows look for DLLs loaded by name once it runs, as Wine's loader
# traces each search: only in the system folder, never the exe's own. (Under Wine every DLL loaded
# by name after the start is already loaded or loaded from the system folder, so a DLL planted
# beside the exe cannot show this; the search path itself can.)
#   dll_search_test.sh MORVEL_EXE SET_CLIPBOARD_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/supervised.sh"
exe=$1 set_clipboard=$2
scratch=$(mktemp -d)
source "$here/../common/pid_files.sh"
program=
trap 'signal_recorded "$program"; rm -rf "$scratch"' EXIT
cp "$exe" "$scratch/morvel.exe"
printf 'x\n' | "$here/run-in-wine.sh" "$set_clipboard"
MORVEL_WINEDEBUG=+module "$here/run-in-wine.sh" "$scratch/morvel.exe" 2>"$scratch/trace" &
pid=$!
program=$(process_record "$pid") || program=
# A capture is made once the start-up is done; the shell's "open" follows it.
for _ in $(seq 100); do
  [ -f "$scratch/temp1.csv" ] && break
  sleep 0.2
done
sleep 1
signal_recorded "$program"
wait "$pid" 2>/dev/null || true
program=
folder=$(sed 's|/|\\\\|g' <<<"Z:$scratch")
# Searches of a DLL by name, each with the folders it was looked for in.
searches=$(grep -o 'load_dll looking for L"[^"]*" in L"[^"]*"' "$scratch/trace" || true)
system_only=$(grep -c 'in L"C:\\\\windows\\\\system32\\\\"$' <<<"$searches" || true)
# Once the system folder alone is searched, the exe's folder must never be searched again.
after=$(awk '/in L"C:\\\\windows\\\\system32\\\\"$/ { found = 1 } found' <<<"$searches")
from_exe_folder=$(grep -ciF "in L\"$folder" <<<"$after" || true)
failed=0
[ -f "$scratch/temp1.csv" ] || { echo "FAILED: morvel made no capture"; failed=1; }
if [ "$system_only" -eq 0 ]; then
  echo "FAILED: no DLL was looked for in the system folder alone once the program ran"
  failed=1
fi
if [ "$from_exe_folder" -ne 0 ]; then
  echo "FAILED: after that, DLLs were looked for in the exe's folder $folder:"
  grep -iF "in L\"$folder" <<<"$after" | head -n 3
  failed=1
fi
[ "$failed" -eq 1 ] || echo "ok: by-name searches after the start: $system_only, all in the system folder alone"
exit $failed
