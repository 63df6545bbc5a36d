#!/usr/bin/env bash
# Installs what is missing, builds morvel.exe and runs it under Wine: the 32-bit build where this
# host can run it, otherwise the 64-bit one. With a display it runs there, on your own clipboard.
# Without one it shows the program's job on a virtual display: it puts a small sample of rows on
# the clipboard, runs the program, prints the capture it made (its lines with their CR LF ends
# shown) and what the shell was asked to open, and saves a screenshot of the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/wine/session_settings.sh"
check_no_arguments "$@"
check_session_settings
if [ -n "${MORVEL_RUN_CSV_PROGRAM:-}" ] && [ ! -f "$MORVEL_RUN_CSV_PROGRAM" ]; then
  echo "run.sh: MORVEL_RUN_CSV_PROGRAM must name a program, not '$MORVEL_RUN_CSV_PROGRAM'" >&2
  exit 2
fi
source "$root/tests/common/supervised.sh"
cd "$root"
source tests/common/pid_files.sh
tools/setup.sh
arch=$(bash tests/wine/session.sh pick)
preset=windows
[ "$arch" = win64 ] && preset=windows64
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target morvel set_clipboard csv_recorder desktop_keeper
build=$root/build/$preset
exe=$build/bin/morvel.exe
echo "running the $arch build: $exe"

if [ -n "${DISPLAY:-}" ]; then
  # The user's own display, with a prefix of this architecture kept between runs.
  export WINEPREFIX=${MORVEL_RUN_PREFIX:-$HOME/.morvel-wine-$arch} WINEARCH=$arch
  WINELOADER=/usr/lib/wine/wine64
  [ "$arch" = win32 ] && WINELOADER=/usr/lib/wine/wine
  export WINELOADER
  exec tests/wine/run-in-wine.sh "$exe"
fi

session=$build/run-session
at_end bash tests/wine/session.sh stop "$session"
session_env=$(bash tests/wine/session.sh start "$session" "$arch" \
  "$build/tests/helpers/desktop_keeper.exe") || exit 1
eval "$session_env"
wine=(tests/wine/run-in-wine.sh)
windows_path() { "${wine[@]}" winepath.exe -w "$1" 2>/dev/null | tr -d '\r'; }

# The program in a folder of its own, and a stand-in for the spreadsheet that notes what the
# shell asks it to open.
folder=$build/run
records=$folder/opened
mkdir -p "$folder" "$records"
rm -f "$records"/*
cp "$exe" "$folder/morvel.exe"
# MORVEL_RUN_CSV_PROGRAM puts another program there (to test this script with one that never
# records).
recorder=$(windows_path "${MORVEL_RUN_CSV_PROGRAM:-$build/tests/helpers/csv_recorder.exe}")
cat >"$session/csv.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\Software\\Classes\\.csv]
@="morvelrun.csv"

[HKEY_LOCAL_MACHINE\\Software\\Classes\\morvelrun.csv\\shell\\open\\command]
@="\\"${recorder//\\/\\\\}\\" open \\"%1\\""
REG
iconv -f UTF-8 -t UTF-16 "$session/csv.reg" >"$session/csv-utf16.reg"
"${wine[@]}" regedit.exe /S "$(windows_path "$session/csv-utf16.reg")" >/dev/null 2>&1

# Rows as a Japanese spreadsheet copies them: tabs between cells, a comma inside one, LF breaks.
printf '品名\t数量\t単価\nりんご\t3\t120\nみかん, 小\t10\t35\nTotal\t13\t710\n' |
  iconv -f UTF-8 -t CP932 | "${wine[@]}" "$build/tests/helpers/set_clipboard.exe"

before=$(ls "$folder"/temp*.csv 2>/dev/null || true)
MORVEL_RECORD_DIR=$(windows_path "$records") "${wine[@]}" "$folder/morvel.exe" &
program=$(process_record $!) || program=
capture=
for _ in $(seq 100); do
  capture=$(comm -13 <(echo "$before") <(ls "$folder"/temp*.csv 2>/dev/null) | head -n 1)
  [ -n "$capture" ] && [ -n "$(ls "$records"/*.txt 2>/dev/null)" ] && break
  sleep 0.2
done
if [ -z "$capture" ]; then
  echo "run: no capture was made" >&2
  exit 1
fi
if [ -z "$(ls "$records"/*.txt 2>/dev/null)" ]; then
  echo "run: $capture was made, but the shell was never asked to open it" >&2
  exit 1
fi
echo "capture: $capture"
# The code page's bytes shown as UTF-8, tabs as \t, each line's CR LF as \r\n.
iconv -f CP932 -t UTF-8 "$capture" | sed -e 's/\t/\\t/g' -e 's/\r$/\\r\\n/' -e 's/^/  /'
echo "the shell was asked to: $(cat "$records"/*.txt)"

sleep 2
xwd -root -silent | /usr/bin/convert xwd:- png:"$build/run.png"
# The window stands at 111,222 on the virtual desktop, which fills the display from its corner.
/usr/bin/convert "$build/run.png" -crop 180x90+90+200 +repage "$build/window.png"
signal_recorded "$program"
echo "no display: the program ran on a virtual one; screenshot in $build/run.png, the window in $build/window.png"
