#!/bin/sh
# Runs a Windows console .exe under wine, headless, for ctest.
set -e
: "${WINEPREFIX:=$HOME/.wine}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY
# The first wine process of a prefix starts wineserver and wine's system
# processes, which inherit its standard output; ctest would wait for them.
# Start them once here with /dev/null as output, under a lock that the daemons
# must not inherit (-o), and keep them warm for 30 s.
mkdir -p "$(dirname "$WINEPREFIX")"
flock -o "$WINEPREFIX.lock" sh -c '
  wineserver -p30 </dev/null >/dev/null 2>&1
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true'
exec /usr/lib/wine/wine64 "$@"
