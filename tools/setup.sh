#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, for both Windows targets. Idempotent: does
# nothing when all is there. Works where the kernel cannot run 32-bit programs too: the i386
# packages still install there, and only the 64-bit Wine is used.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/common/settings.sh"
check_no_arguments "$@"
source "$root/tests/common/supervised.sh"

packages=(cmake ninja-build g++ googletest python3
          g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
          wine wine64 wine32:i386 libxfixes3:i386 xvfb x11-apps imagemagick fonts-wine
          fonts-ipafont-gothic locales openssl osslsigncode clang-14 lld-14 libclang-rt-14-dev)

# Wine takes its code page from the locale's name, but names files on disk in the locale's own
# character set: without these locales that is ASCII, and a file name beyond ASCII cannot be made.
generate_locales() {
  local name
  for name in ja_JP en_US; do
    locale -a 2>/dev/null | grep -qx "$name.utf8" && continue
    "${sudo_cmd[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
  done
}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
generate_locales
