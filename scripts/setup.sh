#!/usr/bin/env bash
# Installs what building and testing Kelvarnite needs on Debian 12, and the
# third-party sources the build takes from Debian and npm. Safe to run again.
#   scripts/setup.sh          packages for the Linux build
#   scripts/setup.sh --all    also the Windows cross build, wine and the fuzzers' clang
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

packages=(build-essential cmake dpkg-dev python3 ca-certificates
          nlohmann-json3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
          fdisk hdparm curl chromium)
# Node.js may already come from elsewhere; Debian's would conflict with it.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "${1:-}" = "--all" ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

scripts/fetch-httplib.sh build/_deps/cpp-httplib
if [ ! -f node_modules/qrcode-generator/dist/qrcode.js ] || [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
