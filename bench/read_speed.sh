#!/usr/bin/env bash
# Compares the read test's full surface scan with what the storage delivers:
# makes an image of random data on real storage (not sparse), then measures
# (a) the read test in mode "full" on a lab drive backed by that image and
# (b) dd reading the image without the page cache, and prints both rates and
# their ratio. The target is a ratio of at least 0.9.
# Usage: bench/read_speed.sh [size in GiB, default 4] [folder, default /var/tmp]
#                            [build folder, default build/linux]
set -euo pipefail
cd "$(dirname "$0")/.."
gib=${1:-4}
parent=${2:-/var/tmp}
build=${3:-build/linux}
export LC_ALL=C

cmake --build "$build" --target read_speed_bench -j2 >/dev/null
work=$(mktemp -d "$parent/kelvarnite-read-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
image="$work/disk1-BENCH1.img"

echo "writing $gib GiB of random data to $image"
dd if=/dev/urandom of="$image" bs=4M count=$((gib * 256)) iflag=fullblock oflag=direct status=none
sync "$image"

# Neither run may find the image in the page cache.
drop_cache() { dd if="$image" iflag=nocache count=0 status=none; }

drop_cache
engine=$("$build/read_speed_bench" "$image" | tee /dev/stderr | sed -n 's/^surfaceMBps=//p')

drop_cache
dd_line=$(dd if="$image" of=/dev/null bs=4M iflag=direct 2>&1 | tail -1)
echo "dd: $dd_line"
# "4294967296 bytes (4.3 GB, 4.0 GiB) copied, 2.91 s, 1.5 GB/s"
direct=$(awk '{for (i = 1; i <= NF; i++) if ($i == "copied,") printf "%.1f", $1 / 1e6 / $(i + 1)}' \
         <<<"$dd_line")

echo "read test full scan: $engine MB/s"
echo "dd iflag=direct:     $direct MB/s"
awk -v e="$engine" -v d="$direct" 'BEGIN { printf "ratio: %.2f (target at least 0.90)\n", e / d }'
