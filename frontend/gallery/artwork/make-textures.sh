#!/usr/bin/env bash
# Draws the study's textures (rag paper, wood rail, saddle and dark leather,
# linen spine cloth, walnut shelf) with ImageMagick from seeded noise, so the
# pictures can be remade exactly. Output: public/textures/*.webp.
set -euo pipefail
out=$(cd "$(dirname "$0")/../../public" && pwd)/textures
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

# A colour ramp for `-clut`: dark to light, left to right.
ramp() { convert -size 256x1 gradient:"$1"-"$2" "$3"; }

# Rag paper: fine fibre speckle over soft cloudy unevenness, tileable in both
# directions (noise blurred with a wrapping edge), multiplied onto warm cream.
convert -size 512x512 xc:gray50 -seed 11 +noise Random -virtual-pixel tile -blur 0x0.8 -colorspace gray -auto-level \
  \( -size 512x512 xc:gray50 -seed 12 +noise Random -virtual-pixel tile -blur 0x18 -colorspace gray -auto-level \) \
  -compose blend -define compose:args=30 -composite \
  \( -size 512x512 xc:gray50 -seed 13 +noise Random -virtual-pixel tile -blur 0x0.4 -motion-blur 0x6+30 -colorspace gray -auto-level \) \
  -compose multiply -composite -level 20%,80% +level 91%,100% -colorspace sRGB -type TrueColor \
  \( -size 512x512 xc:'#f3ead8' \) -compose multiply -composite \
  -quality 70 "$out/paper.webp"

# Wood rail: long vertical grain (noise stretched along the height) with slow
# growth-ring bands. The lower half is the upper half mirrored, so the picture
# repeats vertically without a seam.
ramp '#1c120b' '#5a3b22' wood.png
convert -size 48x20 xc:gray50 -seed 21 +noise Random -virtual-pixel tile -blur 0x1 -colorspace gray \
  -filter Gaussian -resize 256x512! -auto-level \
  \( -size 6x8 xc:gray50 -seed 22 +noise Random -virtual-pixel tile -blur 0x1.5 -colorspace gray \
     -filter Gaussian -resize 256x512! -auto-level \) -compose blend -define compose:args=55 -composite \
  \( -size 256x512 xc:gray50 -seed 23 +noise Random -virtual-pixel tile -motion-blur 0x14+90 -colorspace gray -auto-level \) \
  -compose blend -define compose:args=80 -composite -sigmoidal-contrast 3x50% \
  \( +clone -flip \) -append \
  wood.png -clut -quality 68 "$out/wood-nav.webp"

# Leather: pebbled grain lit from the top left, mottled, for the saddle
# (primary buttons; drawn light because the class multiplies it onto the
# saddle colour) and the dark (active rail item, accent) hides.
leather() {
  convert -size 512x512 xc:gray50 -seed "$1" +noise Random -virtual-pixel tile -blur 0x1.6 -colorspace gray -auto-level \
    -shade 120x40 -auto-level -level 15%,90% \
    \( -size 512x512 xc:gray50 -seed "$(($1 + 1))" +noise Random -virtual-pixel tile -blur 0x22 -colorspace gray -auto-level \) \
    -compose blend -define compose:args=22 -composite -level 10%,95% \
    \( -size 256x1 gradient:"$2"-"$3" \) -clut -quality 66 "$4"
}
leather 31 '#b4967c' '#fff2e2' "$out/leather.webp"
leather 41 '#1f130c' '#5a3a26' "$out/leather-dark.webp"

# Linen book cloth for spines: a coarse plain weave of uneven threads.
convert -size 512x1 xc:gray50 -seed 51 +noise Random -colorspace gray -scale 512x512! \
  \( -size 1x512 xc:gray50 -seed 52 +noise Random -colorspace gray -scale 512x512! \) \
  -compose blend -define compose:args=50 -composite \
  \( -size 512x512 xc:gray50 -seed 53 +noise Random -virtual-pixel tile -blur 0x10 -colorspace gray -auto-level \) \
  -compose blend -define compose:args=18 -composite -auto-level \
  \( -size 256x1 gradient:'#a8967a'-'#e0d3bd' \) -clut -quality 66 "$out/linen-spine.webp"

# Walnut shelf: dark horizontal grain with a few figured streaks.
convert -size 24x64 xc:gray50 -seed 61 +noise Random -virtual-pixel tile -blur 0x1 -colorspace gray \
  -filter Gaussian -resize 1024x256! -auto-level \
  \( -size 1024x256 xc:gray50 -seed 62 +noise Random -motion-blur 0x20+0 -colorspace gray -auto-level \) \
  -compose blend -define compose:args=75 -composite -sigmoidal-contrast 4x50% \
  \( -size 256x1 gradient:'#23160c'-'#6a4a2c' \) -clut -quality 66 "$out/walnut-shelf.webp"

ls -l "$out"
