#!/usr/bin/env bash
# Takes docs/window.png: morvel.exe's window under Xvfb and Wine, with Japanese fonts, at 96 dpi.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
arch=$(bash tests/wine/session.sh pick)
preset=windows
[ "$arch" = win64 ] && preset=windows64
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target morvel set_clipboard
session=$root/build/$preset/screenshot-session
trap 'bash tests/wine/session.sh stop "$session"' EXIT
session_env=$(bash tests/wine/session.sh start "$session" "$arch") || exit 1
eval "$session_env"
wine=(tests/wine/run-in-wine.sh)
scratch=$(mktemp -d)
cp "build/$preset/bin/morvel.exe" "$scratch/"
printf 'a,b\nc,d\n' | "${wine[@]}" "build/$preset/tests/helpers/set_clipboard.exe"
"${wine[@]}" "$scratch/morvel.exe" &
sleep 3
# The window stands at 111,222 on the virtual desktop, which fills the display from its corner.
xwd -root -silent | /usr/bin/convert xwd:- -crop 180x90+90+200 +repage png:docs/window.png
kill %1 2>/dev/null || true
rm -rf "$scratch"
echo "docs/window.png"
