#!/usr/bin/env bash
# Installs what is needed, builds, and starts Kelvarnite on the lab's demo
# machine. Options are passed on (see build/linux/kelvarnite --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/linux/kelvarnite "$@"
