#!/usr/bin/env bash
# Installs what is needed, builds both targets and runs every test: the Linux
# tests natively, the Windows tests under wine, and the parsers under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --all
scripts/build.sh --windows

status=0
echo "== Linux tests"
(cd build/linux && ctest --output-on-failure -j2 --timeout 300) || status=1

echo "== Windows tests (under wine)"
export WINEPREFIX="$PWD/build/windows/wineprefix"
(cd build/windows && ctest --output-on-failure -j2 --timeout 300) || status=1
wineserver -k 2>/dev/null || true

echo "== Fuzzing the parsers of drive answers"
scripts/fuzz.sh 20 || status=1

exit $status
