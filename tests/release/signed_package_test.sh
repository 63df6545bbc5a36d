#!/usr/bin/env bash
# Signing the release packages, in a copy of the tree whose unsigned packages were just built:
# with a throwaway CA's certificate as PEM files and as PKCS#12, each signed exe verifies, strips
# back to the unsigned build byte for byte and keeps its PE checksum valid; settings that cannot
# sign, and signing that fails, end it with one line and leave the last dist/ as it was; dist/
# holds this version's zips only.   signed_package_test.sh COPY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/supervised.sh"
copy=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ca=$scratch/ca
bash "$here/make_test_ca.sh" "$ca"
expect_label="signing"
source "$here/../common/expect.sh"
package() {
  local status=0
  (cd "$copy" && env -u MORVEL_SIGN_CERT -u MORVEL_SIGN_KEY -u MORVEL_SIGN_PKCS12 \
    -u MORVEL_SIGN_PASSWORD_FILE -u MORVEL_SIGN_TIMESTAMP_URL "$@" tools/package.sh \
    >"$scratch/out" 2>"$scratch/err") || status=$?
  echo "$status"
}
zipped_exe() {
  python3 - "$1" "$2" <<'PY'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
name = next(n for n in archive.namelist() if n.endswith("/morvel.exe"))
open(sys.argv[2], "wb").write(archive.read(name))
PY
}

for way in pem pkcs12; do
  if [ "$way" = pem ]; then
    status=$(package MORVEL_SIGN_CERT="$ca/signer.pem" MORVEL_SIGN_KEY="$ca/signer.key")
  else
    status=$(package MORVEL_SIGN_PKCS12="$ca/signer.p12" MORVEL_SIGN_PASSWORD_FILE="$ca/signer.pass")
  fi
  expect "$way: package.sh succeeds ($(tail -n 1 "$scratch/err"))" "$status" 0
  expect "$way: it says who signed" "$(grep -c '^package: the exes are signed by CN = morvel test signer' "$scratch/out")" 1
  expect "$way: it says there is no timestamp" "$(grep -c 'no timestamp' "$scratch/out")" 1
  expect "$way: SHA256SUMS lists the zips" \
    "$(cd "$copy/dist" && sha256sum --quiet -c SHA256SUMS && wc -l <SHA256SUMS)" 2
  for build in windows:win32 windows64:win64; do
    preset=${build%:*} arch=${build#*:}
    exe=$scratch/$way-$arch.exe
    zipped_exe "$copy"/dist/*-"$arch".zip "$exe"
    expect "$way $arch: the zip holds the signed exe" \
      "$(cmp -s "$exe" "$copy/build/$preset/signed/morvel.exe" && echo same)" same
    expect "$way $arch: osslsigncode verifies it against the CA" \
      "$(osslsigncode verify -CAfile "$ca/ca.pem" -in "$exe" 2>&1 | grep -c '^Signature verification: ok')" 1
    expect "$way $arch: SHA-256 digests, named morvel" \
      "$(osslsigncode verify -CAfile "$ca/ca.pem" -in "$exe" 2>&1 |
         grep -E '^(Message digest algorithm *:|\s*Text description:)' | tr -d ' \t' | sort -u |
         paste -sd ' ')" "Messagedigestalgorithm:SHA256 Textdescription:morvel"
    osslsigncode remove-signature -in "$exe" -out "$scratch/stripped.exe" >/dev/null
    expect "$way $arch: without its signature it is the unsigned build" \
      "$(cmp -s "$scratch/stripped.exe" "$copy/build/$preset/bin/morvel.exe" && echo same)" same
    expect "$way $arch: the release checks hold, the PE checksum with them" \
      "$(python3 "$here/check_executable.py" "$exe" "$arch" >/dev/null && echo ok)" ok
    rm -f "$scratch/stripped.exe"
  done
done

# Settings that cannot sign, refused (exit code 2), and signing itself failing part-way (an
# osslsigncode that exits 1, first on PATH): one line, and the last run's dist/ as it was, with no
# partial one beside it.
mkdir "$scratch/failing-signer"
printf '#!/bin/sh\necho "signing refused" >&2\nexit 1\n' >"$scratch/failing-signer/osslsigncode"
chmod +x "$scratch/failing-signer/osslsigncode"
dist_as_it_is() { (cd "$copy" && find dist -type f -exec sha256sum {} + | sort); }
while IFS='|' read -r what settings wanted wanted_status; do
  before=$(dist_as_it_is)
  # shellcheck disable=SC2086
  status=$(package ${settings//@/$ca})
  expect "$what: package.sh fails" "$status" "$wanted_status"
  expect "$what: with one line" "$(wc -l <"$scratch/err")" 1
  expect "$what: that says why" "$(grep -c "$wanted" "$scratch/err")" 1
  expect "$what: the last dist/ is as it was" "$(dist_as_it_is)" "$before"
  expect "$what: no partial dist is left" "$(ls -d "$copy"/dist?* 2>/dev/null | wc -l)" 0
done <<CASES
a key that is not the certificate's|MORVEL_SIGN_CERT=@/signer.pem MORVEL_SIGN_KEY=@/other.key|the private key does not match the certificate|2
a missing certificate|MORVEL_SIGN_CERT=@/missing.pem MORVEL_SIGN_KEY=@/signer.key|MORVEL_SIGN_CERT: no readable file|2
a missing key|MORVEL_SIGN_CERT=@/signer.pem|MORVEL_SIGN_KEY is not set|2
an expired certificate|MORVEL_SIGN_CERT=@/expired.pem MORVEL_SIGN_KEY=@/signer.key|the certificate expired on|2
a wrong PKCS#12 password|MORVEL_SIGN_PKCS12=@/signer.p12 MORVEL_SIGN_PASSWORD_FILE=@/ca.pem|cannot be read (wrong password?)|2
signing that fails part-way|PATH=$scratch/failing-signer:$PATH MORVEL_SIGN_CERT=@/signer.pem MORVEL_SIGN_KEY=@/signer.key|osslsigncode failed on .*: signing refused|1
CASES

# The new dist/ failing to take the old one's place (an mv, first on PATH, that fails to move
# dist.partial): the run fails and the old dist/ is back as it was; a run stopped there, with the
# old one still aside, gets it back first; the next run succeeds.
mkdir "$scratch/failing-mv"
printf '#!/bin/sh
case "$*" in *dist.partial*) echo "mv: refused" >&2; exit 1 ;; esac
exec /bin/mv "$@"
' \
  >"$scratch/failing-mv/mv"
chmod +x "$scratch/failing-mv/mv"
before=$(dist_as_it_is)
status=$(package PATH="$scratch/failing-mv:$PATH")
expect "a failed swap: package.sh fails" "$status" 1
expect "a failed swap: the last dist/ is back as it was" "$(dist_as_it_is)" "$before"
expect "a failed swap: nothing beside it" "$(ls -d "$copy"/dist?* 2>/dev/null | wc -l)" 0
mv -T "$copy/dist" "$copy/dist.previous"
status=$(package PATH="$scratch/failing-mv:$PATH")
expect "a run stopped between the moves: the next that fails still gives it back" \
  "$(dist_as_it_is)" "$before"
expect "a run stopped between the moves: nothing beside it" \
  "$(ls -d "$copy"/dist?* 2>/dev/null | wc -l)" 0
status=$(package)
expect "after a failed swap, the next run succeeds" "$status" 0
# A run stopped after the new dist/ took its place but before the old one, moved aside, was
# deleted: the next run finds both, succeeds, and leaves no dist.previous.
cp -a "$copy/dist" "$copy/dist.previous"
status=$(package)
expect "dist/ and dist.previous/ both there: the next run succeeds" "$status" 0
expect "dist/ and dist.previous/ both there: no dist.previous is left" \
  "$(ls -d "$copy"/dist?* 2>/dev/null | paste -sd ' ')" ""

# Without a certificate, unsigned as before, and said so; a zip of an earlier version left in a
# build folder is not packed.
mkdir -p "$copy/build/windows/dist"
cp "$copy"/dist/*-win32.zip "$copy/build/windows/dist/morvel-0.9.0-win32.zip"
status=$(package)
expect "unsigned: package.sh succeeds" "$status" 0
expect "unsigned: it says so" "$(grep -c '^package: the exes are unsigned' "$scratch/out")" 1
version=$(sed -n 's/^project(morvel VERSION \([0-9.]*\).*/\1/p' "$copy/CMakeLists.txt")
expect "unsigned: dist/ holds this version's zips and their sums only" \
  "$(ls "$copy/dist" | LC_ALL=C sort | paste -sd ' ')" \
  "SHA256SUMS morvel-$version-win32.zip morvel-$version-win64.zip"
expect "unsigned: SHA256SUMS lists them" "$(cut -d ' ' -f 3 "$copy/dist/SHA256SUMS" | paste -sd ' ')" \
  "morvel-$version-win32.zip morvel-$version-win64.zip"
expect "unsigned: no zip of another version" "$(ls "$copy/dist" | grep -c 0.9.0)" 0
for build in windows:win32 windows64:win64; do
  zipped_exe "$copy"/dist/*-"${build#*:}".zip "$scratch/unsigned.exe"
  expect "unsigned ${build#*:}: the zip holds the exe as built" \
    "$(cmp -s "$scratch/unsigned.exe" "$copy/build/${build%:*}/bin/morvel.exe" && echo same)" same
done
expect_summary
