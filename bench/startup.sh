#!/usr/bin/env bash
# Measures, on the lab's demo machine: the time from starting the program to its
# first /api/ping answer (first start, with the drive images made, and a later
# start, with the images already there), and the time of /api/disks.
# Usage: bench/startup.sh [path to kelvarnite]   (default build/linux/kelvarnite)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/linux/kelvarnite}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/bin"
# A copy keeps the data folder (beside the executable) inside the work folder.
cp "$program" "$work/bin/kelvarnite"
export TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Sets `pid` and `elapsed` (milliseconds until the first ping answer).
start_and_ping() {
  local started
  started=$(now_ms)
  "$work/bin/kelvarnite" --no-browser --port "$port" >"$work/out.txt" 2>&1 &
  pid=$!
  until curl -sf "$base/api/ping" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt"; exit 1; }
    sleep 0.005
  done
  elapsed=$(( $(now_ms) - started ))
}

quit() {
  curl -sf -X POST -H 'Content-Type: application/json' -d '{}' "$base/api/quit" >/dev/null
  wait "$pid" || true
}

start_and_ping; first=$elapsed; quit
start_and_ping; later=$elapsed
echo "start-up to first /api/ping: ${first} ms (first start, images made), ${later} ms (later start)"

token=$(grep -m1 -o 'token=[0-9a-f]*' "$work/out.txt" | cut -d= -f2)
times=()
for _ in 1 2 3 4 5; do
  started=$(now_ms)
  curl -sf -H "X-Kelvarnite-Token: $token" "$base/api/disks" >"$work/disks.json"
  times+=($(( $(now_ms) - started )))
done
count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["disks"]))' "$work/disks.json")
echo "/api/disks on the demo machine ($count drives): ${times[*]} ms over 5 runs"
quit
