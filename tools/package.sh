#!/usr/bin/env bash
# Builds the release packages: dist/morvel-<version>-win32.zip and -win64.zip, each with the exe
# and its read-me in English and Japanese, and dist/SHA256SUMS. The same commit gives the same bytes.
# Every entry is dated by SOURCE_DATE_EPOCH, or when that is unset by the time of the commit packed.
# With a code-signing certificate set (MORVEL_SIGN_CERT and MORVEL_SIGN_KEY, or MORVEL_SIGN_PKCS12;
# see packaging/sign.sh) both exes are signed before they are packed; without one the packages
# are unsigned. Settings that cannot sign stop it with one line, before anything is built. A run
# that fails at any point leaves the dist/ of the last run that succeeded as it was.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/common/settings.sh"
check_no_arguments "$@"
# The dates a zip can hold: 1980 to 2107.
[ -z "${SOURCE_DATE_EPOCH:-}" ] || check_whole_number SOURCE_DATE_EPOCH "$SOURCE_DATE_EPOCH" 315532800 4354819199
# What can be checked of the signing settings without the tools that set-up brings.
"$root/packaging/sign.sh" settings
source "$root/tests/common/supervised.sh"
cd "$root"
tools/setup.sh
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
if [ -z "$epoch" ]; then
  echo "package: no commit to date the zips by: set SOURCE_DATE_EPOCH" >&2
  exit 1
fi
signing=$(packaging/sign.sh check)
# Built aside and moved in whole: a failure leaves the old dist/ and no partial one. The old one is
# moved aside just before the new one takes its place; a run that failed or was stopped between
# the two moves left it there, the last good copy, which goes back rather than away.
restore_previous() {
  if [ ! -d dist ] && [ -d dist.previous ]; then
    mv -T dist.previous dist
  fi
}
restore_previous
rm -rf dist.partial dist.previous
at_end bash -c "$(declare -f restore_previous); restore_previous"
at_end rm -rf dist.partial
mkdir dist.partial
for preset in windows windows64; do
  # Only this version's zip: one of an earlier version may lie in the build folder.
  rm -f "build/$preset"/dist/*.zip
  packed=
  [ "$signing" = unsigned ] || packed=$root/build/$preset/signed/morvel.exe
  cmake --preset "$preset" -DMORVEL_SOURCE_DATE_EPOCH="$epoch" -DMORVEL_PACKED_EXE="$packed" >/dev/null
  if [ -n "$packed" ]; then
    cmake --build --preset "$preset" --target morvel
    mkdir -p "$(dirname "$packed")"
    packaging/sign.sh sign "build/$preset/bin/morvel.exe" "$packed"
  fi
  cmake --build --preset "$preset" --target release_zip
  cp "build/$preset"/dist/*.zip dist.partial/
done
(cd dist.partial && sha256sum -- *.zip >SHA256SUMS)
[ ! -d dist ] || mv -T dist dist.previous
mv -T dist.partial dist
rm -rf dist.previous
cat dist/SHA256SUMS
if [ "$signing" = unsigned ]; then
  echo "package: the exes are unsigned (set MORVEL_SIGN_CERT and MORVEL_SIGN_KEY to sign them)"
else
  echo "package: the exes are $signing"
  if [ -z "${MORVEL_SIGN_TIMESTAMP_URL:-}" ]; then
    echo "package: no timestamp (MORVEL_SIGN_TIMESTAMP_URL): the signatures count only while the certificate is valid"
  fi
fi
