#!/usr/bin/env bash
# A throwaway certificate authority and code-signing certificates for the signing tests, made anew
# in the folder given (no key is ever committed):
#   ca.pem                 the authority, to verify against
#   signer.pem signer.key  a code-signing certificate (then the authority's) and its key
#   signer.p12 signer.pass the same as PKCS#12, and the file holding its password
#   other.key              a key that matches no certificate
#   expired.pem            signer.key's certificate, expired
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
quiet() { "$@" >/dev/null 2>&1 || { echo "make_test_ca: failed: $*" >&2; exit 1; }; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/CN=morvel test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=morvel test signer"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
  >signer.ext
quiet openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
  -extfile signer.ext -out signer-only.pem
cat signer-only.pem ca.pem >signer.pem
quiet openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -days -1 -extfile signer.ext \
  -out expired.pem
head -c 24 /dev/urandom | base64 >signer.pass
quiet openssl pkcs12 -export -in signer-only.pem -inkey signer.key -certfile ca.pem \
  -passout file:signer.pass -out signer.p12
quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out other.key
