#!/usr/bin/env bash
# The exe signed as a release is, under Wine: signed with a throwaway CA's certificate, it verifies
# with osslsigncode and with WinVerifyTrust, a copy with one byte changed and the unsigned exe do
# not, it strips back to the exe as built, and it still captures end to end.
#   signed_exe_test.sh MORVEL_EXE VERIFY_TRUST_EXE PROGRAM_TESTS_EXE WINE_RUNNER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/common/supervised.sh"
exe=$1 verify_trust=$2 program_tests=$3 wine=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bash "$here/make_test_ca.sh" "$scratch/ca"
MORVEL_SIGN_CERT=$scratch/ca/signer.pem MORVEL_SIGN_KEY=$scratch/ca/signer.key \
  bash "$root/packaging/sign.sh" sign "$exe" "$scratch/signed.exe"

passed=0 failed=0
expect() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
    passed=$((passed + 1))
  else
    echo "FAILED: $1: got '$2', wanted '$3'"
    failed=$((failed + 1))
  fi
}
windows_path() { echo "Z:${1//\//\\}"; }
trust() { "$wine" "$verify_trust" "$(windows_path "$1")" | tr -d '\r'; }

expect "osslsigncode verifies the signature against the CA" \
  "$(osslsigncode verify -CAfile "$scratch/ca/ca.pem" -in "$scratch/signed.exe" 2>&1 |
     grep -c '^Signature verification: ok')" 1
osslsigncode remove-signature -in "$scratch/signed.exe" -out "$scratch/stripped.exe" >/dev/null
# lld (the clang build) leaves the PE checksum 0, "not set", and signing sets it: such an exe is
# compared without that field. GNU ld's, as released, sets it, and is compared whole.
expect "without its signature it is the exe as built" "$(python3 -c '
import struct, sys
built, stripped = (bytearray(open(name, "rb").read()) for name in sys.argv[1:3])
checksum = struct.unpack_from("<I", built, 0x3C)[0] + 24 + 64
if struct.unpack_from("<I", built, checksum)[0] == 0:
    stripped[checksum:checksum + 4] = bytes(4)
print("same" if built == stripped else "different")' "$exe" "$scratch/stripped.exe")" same
# One byte of the code changed: the first byte of the first section's data.
cp "$scratch/signed.exe" "$scratch/changed.exe"
code=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
optional_size = struct.unpack_from("<H", data, pe + 20)[0]
print(struct.unpack_from("<I", data, pe + 24 + optional_size + 20)[0])' "$scratch/changed.exe")
printf '\xCC' | dd of="$scratch/changed.exe" bs=1 seek="$code" conv=notrunc status=none
expect "WinVerifyTrust accepts the signed exe" "$(trust "$scratch/signed.exe")" 0x00000000
expect "WinVerifyTrust finds a changed byte (TRUST_E_BAD_DIGEST)" \
  "$(trust "$scratch/changed.exe")" 0x80096010
expect "WinVerifyTrust finds no signature on the exe as built (TRUST_E_NOSIGNATURE)" \
  "$(trust "$exe")" 0x800B0100
status=0
MORVEL_TEST_EXE=$scratch/signed.exe "$wine" "$program_tests" \
  --gtest_filter=Program.CapturesAtStartUpThenOnEveryPress >"$scratch/captures.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || cat "$scratch/captures.log"
expect "the signed exe captures end to end" "$status" 0
echo "signed exe: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
