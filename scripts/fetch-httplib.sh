#!/usr/bin/env bash
# Unpacks cpp-httplib from Debian's source package into DEST as the split pair
# (httplib.h + httplib.cc). Debian's binary package ships only the declarations
# and a Linux library, which the Windows build cannot link.
# The archive address is taken from this machine's own apt sources; apt's system
# configuration is not changed.
set -euo pipefail
dest=${1:?usage: fetch-httplib.sh DEST}
[ -f "$dest/httplib.cc" ] && [ -f "$dest/httplib.h" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
uri=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1 | awk '{print $2}')
if [ -z "$uri" ]; then
  uri=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | head -n1 | awk '{print $2}')
fi
[ -n "$uri" ] || { echo "no Debian archive address found in the apt sources" >&2; exit 1; }

mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$uri" > "$work/apt/parts/src.sources"
opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
      -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
apt-get "${opts[@]}" -q update >/dev/null 2>&1
(cd "$work" && apt-get "${opts[@]}" -q source --download-only cpp-httplib >/dev/null 2>&1)
dsc=$(ls "$work"/cpp-httplib_*.dsc)
(cd "$work" && dpkg-source -q -x "$dsc" src >/dev/null 2>&1)
mkdir -p "$dest"
(cd "$work/src" && python3 ./split.py -o "$work/split" >/dev/null)
cp "$work/split/httplib.h" "$work/split/httplib.cc" "$dest/"
cp "$work/src/LICENSE" "$dest/" 2>/dev/null || true
