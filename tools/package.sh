#!/usr/bin/env bash
# Builds the release packages: dist/morvel-<version>-win32.zip and -win64.zip, each with the exe
# and its read-me in English and Japanese, and dist/SHA256SUMS. The same commit gives the same bytes.
# Every entry is dated by SOURCE_DATE_EPOCH, or when that is unset by the time of the commit packed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
if [ -z "$epoch" ]; then
  echo "package: no commit to date the zips by: set SOURCE_DATE_EPOCH" >&2
  exit 1
fi
rm -rf dist
mkdir dist
for preset in windows windows64; do
  cmake --preset "$preset" -DMORVEL_SOURCE_DATE_EPOCH="$epoch" >/dev/null
  cmake --build --preset "$preset" --target release_zip
  cp "build/$preset"/dist/*.zip dist/
done
(cd dist && sha256sum -- *.zip >SHA256SUMS)
cat dist/SHA256SUMS
