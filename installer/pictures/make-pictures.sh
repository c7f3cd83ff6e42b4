#!/bin/bash
# Draws the installer's two slideshow pictures, 240 x 360 at 24 bits per
# pixel, with ImageMagick: a moonlit keep above the mountains, and a watch
# tower over the hills at dawn.
# Usage: make-pictures.sh OUTDIR
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
IM=$(command -v magick || command -v convert)
bmp24() { "$IM" "$@" -alpha off -type TrueColor -define bmp:format=bmp3 "BMP3:$out/$pic"; }

# Stars at fixed places, so every build draws the same picture.
stars=""
seed=7
for i in $(seq 60); do
  seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
  x=$(( seed % 240 ))
  seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
  y=$(( seed % 170 ))
  stars="$stars point $x,$y"
done

pic=image1.bmp
bmp24 -size 240x360 gradient:'#0a1330-#7a3b5c' \
  -fill '#fff7d6' -draw "$stars" \
  -fill '#f3ecc8' -draw "circle 178,62 178,84" \
  -fill '#1a1937' -draw "circle 188,56 188,76" \
  -fill '#2b2440' -draw "polygon 0,250 40,190 75,232 120,160 165,225 200,185 240,235 240,360 0,360" \
  -fill '#1a1528' -draw "polygon 0,300 55,255 100,285 150,245 240,300 240,360 0,360" \
  -fill '#0e0b16' -draw "rectangle 92,200 148,300" \
  -draw "rectangle 84,180 100,300" -draw "rectangle 140,180 156,300" \
  -draw "polygon 84,180 92,160 100,180" -draw "polygon 140,180 148,160 156,180" \
  -draw "rectangle 114,170 126,200" -draw "polygon 112,170 120,148 128,170" \
  -fill '#f2c45a' -draw "rectangle 117,232 123,244" -draw "rectangle 90,210 94,218" \
  -draw "rectangle 146,214 150,222" \
  -fill '#0e0b16' -draw "rectangle 0,320 240,360"

pic=image2.bmp
bmp24 -size 240x360 gradient:'#f6d58e-#e07a4f' \
  -fill '#fff1c2' -draw "circle 70,150 70,182" \
  -fill '#9c5a55' -draw "polygon 0,200 60,150 110,190 170,140 240,190 240,360 0,360" \
  -fill '#5d4a5e' -draw "polygon 0,250 70,210 130,240 200,205 240,225 240,360 0,360" \
  -fill '#2f4a45' -draw "polygon 0,300 80,260 160,290 240,255 240,360 0,360" \
  -fill '#1c2b29' -draw "rectangle 168,170 192,270" -draw "polygon 162,170 180,140 198,170" \
  -draw "rectangle 160,266 200,280" \
  -fill '#ffd77a' -draw "rectangle 177,200 183,210" \
  -fill '#1c2b29' -draw "polygon 0,330 240,310 240,360 0,360" \
  -fill '#3b2f2f' -draw "point 40,120 point 41,119 point 42,120 point 60,110 point 61,109 point 62,110"
