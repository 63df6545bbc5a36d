#!/usr/bin/env bash
# Authenticode signing of the release exes, with a code-signing certificate of the maintainer's:
#   MORVEL_SIGN_CERT + MORVEL_SIGN_KEY    PEM certificate (its chain after it) and PEM private key
#   MORVEL_SIGN_PKCS12                    or a PKCS#12 file holding both
#   MORVEL_SIGN_PASSWORD_FILE             the password of the key or PKCS#12 file, if it has one
#   MORVEL_SIGN_TIMESTAMP_URL             an RFC 3161 time-stamp server (optional)
# Secrets go to openssl and osslsigncode as files, never as values on a command line.
#   sign.sh settings         checks what it can without openssl: the files set are there to read
#   sign.sh check            says "unsigned" when nothing is set, or who signs and until when
#   sign.sh sign IN OUT      writes OUT, the signed copy of IN
# Settings that cannot sign are refused in one line, exit code 2; signing that fails exits 1.
set -euo pipefail
case ${1:-} in
  settings | check) [ $# -eq 1 ] ;;
  sign) [ $# -eq 3 ] ;;
  *) false ;;
esac || { echo "usage: $0 settings | check | sign IN OUT, not '$*'" >&2; exit 2; }
# The settings alone are checked before anything runs.
[ "$1" = settings ] || source "$(cd "$(dirname "$0")/.." && pwd)/tests/common/supervised.sh"

refuse() {
  echo "package: cannot sign: $*" >&2
  exit 2
}

fail() {
  echo "package: cannot sign: $*" >&2
  exit 1
}

readable() {
  local variable=$1
  [ -n "${!variable:-}" ] || refuse "$variable is not set"
  [ -f "${!variable}" ] && [ -r "${!variable}" ] || refuse "$variable: no readable file ${!variable}"
}

# Sets kind (none, pem or pkcs12) and password_option from the settings, once they are sound.
kind=none
password_option=()
settings() {
  if [ -n "${MORVEL_SIGN_PASSWORD_FILE:-}" ]; then
    readable MORVEL_SIGN_PASSWORD_FILE
    password_option=(-passin "file:$MORVEL_SIGN_PASSWORD_FILE")
  fi
  if [ -n "${MORVEL_SIGN_PKCS12:-}" ]; then
    [ -z "${MORVEL_SIGN_CERT:-}${MORVEL_SIGN_KEY:-}" ] ||
      refuse "set MORVEL_SIGN_PKCS12, or MORVEL_SIGN_CERT with MORVEL_SIGN_KEY, not both"
    readable MORVEL_SIGN_PKCS12
    kind=pkcs12
  elif [ -n "${MORVEL_SIGN_CERT:-}${MORVEL_SIGN_KEY:-}" ]; then
    readable MORVEL_SIGN_CERT
    readable MORVEL_SIGN_KEY
    kind=pem
  fi
}

# PKCS#12 files exported by Windows often use ciphers OpenSSL 3 keeps in its legacy provider.
pkcs12() {
  openssl pkcs12 -in "$MORVEL_SIGN_PKCS12" "${password_option[@]}" "$@" 2>/dev/null ||
    openssl pkcs12 -legacy -in "$MORVEL_SIGN_PKCS12" "${password_option[@]}" "$@" 2>/dev/null
}

check() {
  local certificate key_public cert_public until
  settings
  if [ "$kind" = none ]; then
    echo unsigned
    return
  fi
  if [ "$kind" = pem ]; then
    certificate=$(openssl x509 -in "$MORVEL_SIGN_CERT" 2>/dev/null) ||
      refuse "MORVEL_SIGN_CERT: no PEM certificate in $MORVEL_SIGN_CERT"
    # The private key passes through a pipe only, and only its public half comes out.
    key_public=$(openssl pkey -in "$MORVEL_SIGN_KEY" "${password_option[@]}" -pubout 2>/dev/null) ||
      refuse "MORVEL_SIGN_KEY: no private key in $MORVEL_SIGN_KEY that the password (if any) opens"
  else
    certificate=$(pkcs12 -nokeys -clcerts | openssl x509 2>/dev/null) ||
      refuse "MORVEL_SIGN_PKCS12: $MORVEL_SIGN_PKCS12 cannot be read (wrong password?)"
    key_public=$(pkcs12 -nocerts -nodes | openssl pkey -pubout 2>/dev/null) ||
      refuse "MORVEL_SIGN_PKCS12: no private key in $MORVEL_SIGN_PKCS12"
  fi
  cert_public=$(openssl x509 -noout -pubkey <<<"$certificate")
  [ "$key_public" = "$cert_public" ] || refuse "the private key does not match the certificate"
  until=$(openssl x509 -noout -enddate <<<"$certificate")
  until=${until#notAfter=}
  openssl x509 -noout -checkend 0 <<<"$certificate" >/dev/null ||
    refuse "the certificate expired on $until"
  echo "signed by $(openssl x509 -noout -subject -nameopt oneline <<<"$certificate" |
    sed 's/^subject= *//'), certificate valid until $until"
}

sign() {
  local in=$1 out=$2 log
  settings
  local options=(-h sha256 -n morvel)
  if [ "$kind" = pem ]; then
    options+=(-certs "$MORVEL_SIGN_CERT" -key "$MORVEL_SIGN_KEY")
  else
    options+=(-pkcs12 "$MORVEL_SIGN_PKCS12")
  fi
  [ -z "${MORVEL_SIGN_PASSWORD_FILE:-}" ] || options+=(-readpass "$MORVEL_SIGN_PASSWORD_FILE")
  [ -z "${MORVEL_SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$MORVEL_SIGN_TIMESTAMP_URL")
  rm -f "$out"
  if ! log=$(osslsigncode sign "${options[@]}" -in "$in" -out "$out" 2>&1); then
    rm -f "$out"
    fail "osslsigncode failed on $in: $(grep -v '^$' <<<"$log" | tail -n 1)"
  fi
}

case $1 in
  settings) settings ;;
  check) check ;;
  sign) sign "$2" "$3" ;;
esac
