#!/usr/bin/env bash
# Runs the page in Chromium against the real program on the lab: starts
# Kelvarnite on a free port with data folders of its own, runs the browser
# tests, and checks that the page's Quit ends the program.
#   scripts/browser-tests.sh [PROGRAM]               (default build/linux/kelvarnite)
#   scripts/browser-tests.sh --screenshot [PROGRAM]  docs/screenshot.png of a bench of a dozen drives
# Needs Debian's chromium and the npm packages (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=tests
if [ "${1:-}" = "--screenshot" ]; then
  mode=screenshot
  shift
fi
program="$(realpath "${1:-build/linux/kelvarnite}")"
[ -x "$program" ] || { echo "browser-tests: $program is not built" >&2; exit 1; }

work="$(mktemp -d -t kelvarnite.XXXXXX)"
mkdir -p "$work/tmp" "$work/data" "$work/Kelvarnite"
# A copy that is not installed keeps its settings and log beside itself, so
# the program runs from a folder of this run: every run starts from defaults
# and leaves nothing beside the build.
cp "$program" "$work/Kelvarnite/"
program="$work/Kelvarnite/$(basename "$program")"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Any free port; the program also moves to a free one when this is taken,
# and the address it prints is the one used.
port="$(node -e "const s = require('node:net').createServer().listen(0, '127.0.0.1', () => { console.log(s.address().port); s.close(); });")"

lab=()
[ "$mode" = screenshot ] && lab=(--lab tests/browser/bench-scenario.json)
TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" \
  "$program" --no-browser --port "$port" "${lab[@]}" >"$work/stdout" 2>"$work/stderr" &
pid=$!

# The first line of standard output names the address with this start's token.
address=""
for _ in $(seq 300); do
  address="$(sed -n '1s/^Kelvarnite is serving //p' "$work/stdout")"
  [ -n "$address" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "browser-tests: the program ended before serving:" >&2
    cat "$work/stdout" "$work/stderr" >&2
    exit 1
  fi
  sleep 0.1
done
[ -n "$address" ] || { echo "browser-tests: no address printed after 30 seconds" >&2; exit 1; }

export KEL_URL="$address"
export KEL_BASE="${address%%/\?*}"
KEL_BASE="${KEL_BASE%/}"
export KEL_TOKEN="$(sed -n 's/.*[?&]token=\([0-9A-Fa-f]*\).*/\1/p' <<<"$address")"
export TMPDIR="$work/tmp"

if [ "$mode" = screenshot ]; then
  node tests/browser/screenshot.mjs docs/screenshot.png
  exit 0
fi

status=0
# Quit ends the program, so its test runs last.
for suite in tests/browser/*.test.mjs; do
  [ "$suite" = tests/browser/quit.test.mjs ] && continue
  node --test "$suite" || status=1
done
node --test tests/browser/quit.test.mjs || status=1

# Quit must end the process; the program stops shortly after answering.
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "browser-tests: the program still runs 10 seconds after Quit" >&2
  status=1
else
  wait "$pid" || { echo "browser-tests: the program ended with status $?" >&2; status=1; }
  pid=""
fi
exit $status
