#!/usr/bin/env bash
# Draws Kelvarnite's icon with ImageMagick 6 (Debian package imagemagick) and
# writes src/ui/res/icon-256.png and src/ui/res/icon.ico (16, 24, 32, 48, 64 and
# 256 pixels). The results are committed; the build does not need ImageMagick.
#
# The mark: a white drive with a status light on a teal-to-blue rounded square,
# a pulse line across it. Sizes up to 32 pixels are drawn from a simpler master
# (no light, heavier pulse) so the line still reads at 16 pixels.
set -euo pipefail
convert=${CONVERT:-convert}
res=$(cd "$(dirname "$0")/.." && pwd)/src/ui/res
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$res"

size=1024
teal='#1c8c94'
deep='#0b3f63'
line='#12627a'
light='#26c99a'
stroke="stroke-linejoin round stroke-linecap round"
# 8-bit RGBA, which every Windows version reads inside an .ico; no time stamps,
# so that drawing again gives the same bytes.
png=(-strip -depth 8 -define png:exclude-chunks=date,time)

"$convert" -size ${size}x${size} gradient:"$teal"-"$deep" "$work/gradient.png"
"$convert" -size ${size}x${size} xc:none -fill white \
  -draw "roundrectangle 32,32 991,991 200,200" "$work/mask.png"
"$convert" "$work/gradient.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
  "$work/base.png"

"$convert" "$work/base.png" \
  -fill white -draw "roundrectangle 168,288 856,736 80,80" \
  -fill '#d7e7ea' -draw "roundrectangle 168,640 856,736 80,80" -draw "rectangle 168,640 856,680" \
  -fill "$light" -draw "circle 770,688 770,712" \
  -fill none -stroke "$line" -strokewidth 52 \
  -draw "$stroke polyline 256,500 410,500 470,380 550,600 610,440 650,500 768,500" \
  "$work/large.png"

"$convert" "$work/base.png" \
  -fill white -draw "roundrectangle 128,256 896,768 96,96" \
  -fill none -stroke "$line" -strokewidth 96 \
  -draw "$stroke polyline 236,512 400,512 480,352 580,672 650,512 788,512" \
  "$work/small.png"

for s in 16 24 32; do
  "$convert" "$work/small.png" -filter Lanczos -resize ${s}x${s} "${png[@]}" "PNG32:$work/icon-$s.png"
done
for s in 48 64 256; do
  "$convert" "$work/large.png" -filter Lanczos -resize ${s}x${s} "${png[@]}" "PNG32:$work/icon-$s.png"
done

cp "$work/icon-256.png" "$res/icon-256.png"
"$convert" "$work"/icon-{16,24,32,48,64,256}.png "$res/icon.ico"
