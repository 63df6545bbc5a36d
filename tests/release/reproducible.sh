#!/usr/bin/env bash
# Builds the release packages twice, from two copies of this tree in two folders, checks what they
# hold, and compares the hashes of the exes and the zips: the same sources must give the same bytes.
# Then signs the packages of one copy with a throwaway certificate and checks them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/common/supervised.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
copies=("$scratch/one/morvel" "$scratch/two/elsewhere/morvel-copy")
# The copies hold no history: both are dated by this tree's commit.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# Unsigned, whatever the caller has set: signing is checked on its own, below.
unset MORVEL_SIGN_CERT MORVEL_SIGN_KEY MORVEL_SIGN_PKCS12 MORVEL_SIGN_PASSWORD_FILE \
  MORVEL_SIGN_TIMESTAMP_URL
for copy in "${copies[@]}"; do
  mkdir -p "$copy"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$copy"
  (cd "$copy" && tools/package.sh >/dev/null)
done
for build in windows:win32 windows64:win64; do
  python3 "$root/tests/release/check_package.py" "${copies[0]}"/dist/*-"${build#*:}".zip \
    "${copies[0]}/build/${build%:*}/bin/morvel.exe" "$SOURCE_DATE_EPOCH" | sed 's/^/package: /'
done
hashes() {
  (cd "$1" && sha256sum dist/*.zip build/windows/bin/morvel.exe build/windows64/bin/morvel.exe)
}
if diff <(hashes "${copies[0]}") <(hashes "${copies[1]}"); then
  hashes "${copies[0]}" | sed 's/^/reproducible: /'
  echo "reproducible: 1 passed, 0 failed"
else
  echo "reproducible: two builds from one source differ (above)"
  echo "reproducible: 0 passed, 1 failed"
  exit 1
fi
# The second copy's builds are the reproducible ones, as just shown: sign its packages.
bash "$root/tests/release/signed_package_test.sh" "${copies[1]}"
