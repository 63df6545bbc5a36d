#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the portable code natively with
# sanitizers; both Windows builds, each with its whole suite under Wine wherever this host can run
# that architecture, and checks of the release exes that run nothing; then a reproducibility check
# of the release packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host

for preset in windows windows64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

session=
trap '[ -z "$session" ] || bash tests/wine/session.sh stop "$session"' EXIT
for arch in win32 win64; do
  preset=windows
  [ "$arch" = win64 ] && preset=windows64
  if ! why=$(bash tests/wine/session.sh check "$arch"); then
    if [ "$arch" = win64 ]; then
      echo "test: the 64-bit Wine loader does not start: $why" >&2
      exit 1
    fi
    echo "test: $arch suite not run: this host cannot start the 32-bit Wine loader ($why); the 32-bit morvel.exe was built and checked, not run"
    ctest --preset "$preset" -L static
    continue
  fi
  session=$root/build/$preset/wine-session
  # Its own line says which step failed; a suite without its session would only fail obscurely.
  session_env=$(bash tests/wine/session.sh start "$session" "$arch") || exit 1
  eval "$session_env"
  ctest --preset "$preset" --timeout 600
  bash tests/wine/session.sh stop "$session"
  session=
done

tests/release/reproducible.sh
