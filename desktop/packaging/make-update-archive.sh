#!/bin/sh
# Makes the update package of an installed tree: the compressed archive of
# the application folder, its minisign signature and the manifest
# desktop-latest.json naming them for the linux-x86_64 target.
#   make-update-archive.sh <app folder> <version> <secret key> <out dir> <base url> [notes]
# The secret key's password, if it has one, is read by minisign from the terminal.
set -eu
app_dir=$1 version=$2 secret_key=$3 out_dir=$4 base_url=$5 notes=${6:-}
name="norvale-desktop-$version-linux-x86_64.tar.gz"
mkdir -p "$out_dir"
# Fixed owner, order and times: the same tree gives the same archive.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
    -C "$app_dir" -czf "$out_dir/$name" .
rm -f "$out_dir/$name.minisig"
minisign -S -s "$secret_key" -m "$out_dir/$name" -x "$out_dir/$name.minisig" \
    -t "norvale-desktop $version linux-x86_64" >/dev/null
signature=$(base64 -w0 "$out_dir/$name.minisig")
pub_date=$(date -u +%Y-%m-%dT%H:%M:%SZ)
python3 - "$out_dir/desktop-latest.json" "$version" "$notes" "$pub_date" "${base_url%/}/$name" "$signature" <<'PY'
import json, sys
path, version, notes, pub_date, url, signature = sys.argv[1:]
manifest = {"version": version, "notes": notes, "pub_date": pub_date,
            "platforms": {"linux-x86_64": {"url": url, "signature": signature}}}
with open(path, "w") as out:
    json.dump(manifest, out, indent=2)
    out.write("\n")
PY
echo "$out_dir/desktop-latest.json"
