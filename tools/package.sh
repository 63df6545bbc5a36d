#!/usr/bin/env bash
# Builds the release packages: dist/morvel-<version>-win32.zip and -win64.zip, each with the exe
# and its read-me in English and Japanese, and dist/SHA256SUMS. The same commit gives the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
rm -rf dist
mkdir dist
for preset in windows windows64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target release_zip
  cp "build/$preset"/dist/*.zip dist/
done
(cd dist && sha256sum -- *.zip >SHA256SUMS)
cat dist/SHA256SUMS
