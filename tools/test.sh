#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the portable code natively with
# sanitizers, and fuzzed for a bounded time; both Windows builds, each with its whole suite under Wine wherever this host can run
# that architecture, and checks of the release exes that run nothing; the same builds by clang,
# with the suite on one architecture; then a reproducibility check of the release packages and
# of signing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/wine/session_settings.sh"
check_no_arguments "$@"
check_session_settings
source "$root/tests/common/supervised.sh"
cd "$root"
tools/setup.sh

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host
# The fuzz targets, for a bounded time each; tools/fuzz.sh SECONDS runs them longer.
tools/fuzz.sh 20

# Each architecture built by GCC, as released, and by clang with lld.
for preset in windows windows64 windows-clang windows64-clang; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

clang_suite_run=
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
    ctest --preset "$preset-clang" -L static
    continue
  fi
  session=$root/build/$preset/wine-session
  # Stopped on every way out, a failing suite's included.
  at_end bash tests/wine/session.sh stop "$session"
  # Its own line says which step failed; a suite without its session would only fail obscurely.
  session_env=$(bash tests/wine/session.sh start "$session" "$arch" \
    "build/$preset/tests/helpers/desktop_keeper.exe") || exit 1
  eval "$session_env"
  ctest --preset "$preset" --timeout 600
  # The clang build's suite on the first architecture that runs here (the 32-bit one where it can).
  if [ -z "$clang_suite_run" ]; then
    ctest --preset "$preset-clang" --timeout 600
    clang_suite_run=$arch
  else
    ctest --preset "$preset-clang" -L static
  fi
  bash tests/wine/session.sh stop "$session"
done

# The display-less run of tools/run.sh, as a user without a display meets it.
bash tests/wine/run_script_test.sh
tests/release/reproducible.sh
