#!/usr/bin/env bash
# Renders icon.svg (the mark tooled on saddle leather) to the favicon and app
# icons in public/, quantised to a small palette to keep the files small.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
public=$(cd "$here/../../public" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$here/../.." && node "$here/render.mjs" "$here/icon.svg" \
  "64:$tmp/favicon.png" "180:$tmp/apple-touch-icon.png" "192:$tmp/icon-192.png" "512:$tmp/icon-512.png")
# iOS fills transparency with black and rounds the corners itself: give the
# touch icon an opaque wood-dark ground.
convert "$tmp/apple-touch-icon.png" -background '#2c1e13' -flatten "$tmp/apple-touch-icon.png"
for f in favicon apple-touch-icon icon-192 icon-512; do
  convert "$tmp/$f.png" -strip -colors 128 -define png:compression-level=9 "$public/$f.png"
done
ls -l "$public"/*.png
