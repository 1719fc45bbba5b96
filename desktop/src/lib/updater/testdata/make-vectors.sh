#!/bin/sh
# Makes the updater's signature test vectors with Debian's minisign. Run it
# from this folder; the outputs are committed, the secret keys are not needed
# afterwards and are deleted.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

minisign -G -W -f -p key.pub -s "$tmp/key.sec" >/dev/null
minisign -G -W -f -p other.pub -s "$tmp/other.sec" >/dev/null

printf 'Norvale update package, version B\n' > package.bin
minisign -S -s "$tmp/key.sec" -m package.bin -x package.prehashed.minisig -t 'timestamp:1 file:package.bin' >/dev/null
minisign -S -l -s "$tmp/key.sec" -m package.bin -x package.legacy.minisig -t 'timestamp:1 file:package.bin' >/dev/null
minisign -S -s "$tmp/other.sec" -m package.bin -x package.other-key.minisig -t 'timestamp:1 file:package.bin' >/dev/null
# A trusted comment is signed as written, a space at its end included.
minisign -S -s "$tmp/key.sec" -m package.bin -x package.trailing-space.minisig -t 'timestamp:1 file:package.bin ' >/dev/null
# The comment the packaging writes: "norvale-desktop <version> <target>".
minisign -S -s "$tmp/key.sec" -m package.bin -x package.release.minisig -t 'norvale-desktop 0.2.0 linux-x86_64' >/dev/null

# The same signature with its trusted comment edited: the global signature no longer holds.
sed 's/^trusted comment: .*/trusted comment: timestamp:1 file:evil.bin/' package.prehashed.minisig > package.altered-comment.minisig

# Both checks must agree with minisign itself.
minisign -V -q -p key.pub -m package.bin -x package.prehashed.minisig
minisign -V -q -p key.pub -m package.bin -x package.legacy.minisig
minisign -V -q -p key.pub -m package.bin -x package.trailing-space.minisig
if minisign -V -q -p key.pub -m package.bin -x package.altered-comment.minisig 2>/dev/null; then
  echo "altered comment verified" >&2; exit 1
fi
