#!/usr/bin/env bash
# Measures what an idle page costs the engine: the latency of /api/status and
# /api/presence on the demo machine, and the engine's CPU time while a page
# polls as an idle page does (status every 3 s, presence every 2 s) for a
# minute. Usage: bench/idle_poll.sh [path to kelvarnite] [seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/linux/kelvarnite}
seconds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/bin"
cp "$program" "$work/bin/kelvarnite"
export TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$work/bin/kelvarnite" --no-browser --port "$port" >"$work/out.txt" 2>&1 &
pid=$!
until grep -q "token=" "$work/out.txt" 2>/dev/null; do sleep 0.05; done
token=$(head -n1 "$work/out.txt" | sed 's/.*token=//')
base="http://127.0.0.1:$port"
get() { curl -sf -o /dev/null -w '%{time_total}\n' -H "X-Kelvarnite-Token: $token" "$base$1"; }
get /api/disks >/dev/null   # the page's first scan

latency() {
  local route=$1 total=0
  for _ in $(seq 50); do total=$(python3 -c "print($total + $(get "$route"))"); done
  python3 -c "print(f'{$total / 50 * 1000:.2f}')"
}
echo "/api/status latency: $(latency /api/status) ms (mean of 50)"
echo "/api/presence latency: $(latency /api/presence) ms (mean of 50)"

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
for ((t = 0; t < seconds; t++)); do
  (( t % 3 == 0 )) && get /api/status >/dev/null
  (( t % 2 == 0 )) && get /api/presence >/dev/null
  sleep 1
done
after=$(ticks)
python3 -c "cpu = ($after - $before) / $hz; print(f'engine CPU while an idle page polls for {$seconds} s: {cpu:.2f} s ({cpu / $seconds * 100:.2f} % of one core)')"
curl -sf -X POST -H 'Content-Type: application/json' -d '{}' "$base/api/quit" >/dev/null
wait "$pid" || true
