#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine for one architecture: large captures (ANSI text, and
# Unicode text saved in the code page or as UTF-8) against the single-write floor, the code-page
# decision's time and largest moment in memory by shape of text, finding a free name beside up to
# 50,000 captures, and start-up time against a trivial Win32 program. Prints figures; asserts
# nothing.   tools/bench.sh [win32|win64 [MiB]]   (by default the 32-bit build where it runs, 200 MiB;
# at most 300 MiB in the 32-bit process's address space, 2048 in the 64-bit one)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/wine/session_settings.sh"
mib=${2-200}
case ${1-} in
  win32 | "") check_whole_number MiB "$mib" 1 300 ;;
  win64) check_whole_number MiB "$mib" 1 2048 ;;
  *) echo "bench.sh: ARCH must be win32 or win64, not '$1' (usage: $0 [win32|win64 [MiB]])" >&2; exit 2 ;;
esac
if [ $# -gt 2 ]; then
  echo "bench.sh: takes at most ARCH and MiB, not '$*' (usage: $0 [win32|win64 [MiB]])" >&2
  exit 2
fi
check_session_settings
source "$root/tests/common/supervised.sh"
cd "$root"
tools/setup.sh
arch=${1:-$(bash tests/wine/session.sh pick)}
preset=windows
[ "$arch" = win32 ] || preset=windows64
if ! why=$(bash tests/wine/session.sh check "$arch"); then
  echo "bench: this host cannot run $arch: $why" >&2
  exit 1
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
bin=build/$preset
session=$root/$bin/bench-session
scratch=$(mktemp -d)
at_end rm -rf "$scratch"
at_end bash tests/wine/session.sh stop "$session"
session_env=$(bash tests/wine/session.sh start "$session" "$arch" \
  "$bin/tests/helpers/desktop_keeper.exe") || exit 1
eval "$session_env"
cp "$bin/bin/morvel.exe" "$scratch/"
echo "bench: $arch build"
# Opening the capture files is no part of what is measured.
wine=(tests/wine/run-in-wine.sh)
windows_path() { "${wine[@]}" winepath.exe -w "$1" 2>/dev/null; }
"${wine[@]}" reg.exe delete 'HKLM\Software\Classes\.csv' /f >/dev/null 2>&1 || true
capture=("${wine[@]}" "$bin/bench/morvel_capture_bench.exe" "$mib")
"${capture[@]}" lf
"${capture[@]}" crlf
# Unicode text the code page holds: read the way the program did before it took Unicode, and now.
"${capture[@]}" utf16 cf-text
"${capture[@]}" utf16
"${capture[@]}" utf16-utf8
"${capture[@]}" utf16-utf8-start
"${capture[@]}" utf16-utf8-end
# The code-page decision alone, on the same number of UTF-16 units, by shape of text.
"${wine[@]}" "$bin/bench/morvel_decision_bench.exe" "$mib"
# Folders of 0 to 50,000 captures, made here: Wine makes each file of so many in turn slowly.
name_folders=()
for count in 0 1000 10000 50000; do
  mkdir "$scratch/names-$count"
  (cd "$scratch/names-$count" && seq -f 'temp%.0f.csv' 1 "$count" | xargs -r touch)
  name_folders+=("$(windows_path "$scratch/names-$count")")
done
"${wine[@]}" "$bin/bench/morvel_name_search_bench.exe" "${name_folders[@]}"
# From launch to the window, the shell's request included: a .csv program that ends at once.
recorder=$(windows_path "$bin/tests/helpers/csv_recorder.exe")
"${wine[@]}" reg.exe add 'HKLM\Software\Classes\.csv' /ve /d morvelbench.csv /f >/dev/null 2>&1
"${wine[@]}" reg.exe add 'HKLM\Software\Classes\morvelbench.csv\shell\open\command' /ve \
  /d "\"$recorder\" \"%1\"" /f >/dev/null 2>&1
"${wine[@]}" "$bin/bench/morvel_startup_bench.exe" "$(windows_path "$scratch/morvel.exe")" \
  "$(windows_path "$bin/bench/trivial_window.exe")" \
  "$(windows_path "$bin/bench/one_conversion.exe")" "$mib"
