#!/usr/bin/env bash
# Renews docs/window.png: morvel.exe's window after a capture, as tools/run.sh shows it on a virtual
# display under Wine, with Japanese fonts, at 96 dpi.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/wine/session_settings.sh"
check_no_arguments "$@"
check_session_settings
source "$root/tests/common/supervised.sh"
cd "$root"
env -u DISPLAY tools/run.sh
arch=$(bash tests/wine/session.sh pick 2>/dev/null)
preset=windows
[ "$arch" = win64 ] && preset=windows64
cp "build/$preset/window.png" docs/window.png
echo "docs/window.png"
