#!/usr/bin/env bash
# Builds Kelvarnite for Linux (the lab build) into build/linux, and with
# --windows also Kelvarnite.exe and its tests into build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/linux -j2

if [ "${1:-}" = "--windows" ]; then
  cmake -S . -B build/windows -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build build/windows -j2
fi
