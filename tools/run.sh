#!/usr/bin/env bash
# Installs what is missing, builds morvel.exe and runs it under Wine: the 32-bit build where this
# host can run it, otherwise the 64-bit one. It uses this machine's display, or without one a
# virtual display for a few seconds, saving a screenshot of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
arch=$(bash tests/wine/session.sh pick)
preset=windows
[ "$arch" = win64 ] && preset=windows64
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target morvel
exe=$root/build/$preset/bin/morvel.exe
echo "running the $arch build: $exe"

if [ -n "${DISPLAY:-}" ]; then
  # The user's own display, with a prefix of this architecture kept between runs.
  export WINEPREFIX=${MORVEL_RUN_PREFIX:-$HOME/.morvel-wine-$arch} WINEARCH=$arch
  WINELOADER=/usr/lib/wine/wine64
  [ "$arch" = win32 ] && WINELOADER=/usr/lib/wine/wine
  export WINELOADER
  exec tests/wine/run-in-wine.sh "$exe"
fi
session=$root/build/$preset/run-session
trap 'bash tests/wine/session.sh stop "$session"' EXIT
session_env=$(bash tests/wine/session.sh start "$session" "$arch") || exit 1
eval "$session_env"
tests/wine/run-in-wine.sh "$exe" &
sleep 3
xwd -root -silent | /usr/bin/convert xwd:- png:"$root/build/$preset/run.png"
echo "no display: the program ran on a virtual one; screenshot in $root/build/$preset/run.png"
