#!/usr/bin/env bash
# Checks the Debian package with the tools of a distribution's packager and
# of the software centres: lintian, appstreamcli, desktop-file-validate; then
# that its dependencies name the libraries and the CJK font, that its
# screenshots are the ones kept in the repository, and that installing,
# removing and purging it (dpkg in a throw-away root) leaves nothing behind.
#
#   packaging/check-package.sh <package.deb>
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 <package.deb>" >&2
  exit 2
fi
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "package check: $*" >&2
  failed=1
}

dpkg-deb -x "$deb" "$work/tree"
dpkg-deb -e "$deb" "$work/control"

echo "lintian $(basename "$deb")"
# An error or a warning fails; the notes left are named in desktop/README.md.
lintian --fail-on error,warning --info --display-level '>=warning' "$deb" || fail "lintian reports errors or warnings"

metainfo="$work/tree/usr/share/metainfo/com.norvale.desktop.metainfo.xml"
desktop="$work/tree/usr/share/applications/com.norvale.desktop.desktop"
# The metainfo's addresses are on the web site, which a test machine may not
# reach; what it says is checked, not whether the site answers.
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate failed on $metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate failed on $desktop"

# The package's version, the metainfo's newest release and the manual agree.
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
zcat "$work/tree/usr/share/man/man1/norvale-desktop.1.gz" | grep -q "norvale-desktop $version" ||
  fail "manual page is not of version $version"

# Every screenshot named is shipped in the repository, at the size stated.
while read -r width height name; do
  file="$here/screenshots/$name"
  if [ ! -f "$file" ]; then
    fail "screenshot $name is not in packaging/screenshots"
    continue
  fi
  size=$(identify -format '%w %h' "$file")
  [ "$size" = "$width $height" ] || fail "screenshot $name is $size, the metainfo says $width $height"
done < <(sed -n 's#.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://[^<]*/\([^/<]*\)</image>.*#\1 \2 \3#p' "$metainfo")

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-noto-cjk libwebkit2gtk-4.1-0 libgtk-3-0 libsodium23; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

# Nothing runs at install or removal, so nothing is made that dpkg does not
# list; dpkg in an empty root shows that removing and purging take it all.
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
done
[ ! -e "$work/control/conffiles" ] || fail "the package has configuration files: $(cat "$work/control/conffiles")"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
# dpkg's own records are not the package's; everything else is compared.
listing() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
before=$(listing)
dpkg_in_root() {
  dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null "$@" >>"$work/dpkg.log" 2>&1 ||
    fail "dpkg $* failed: $(tail -n 5 "$work/dpkg.log")"
}
dpkg_in_root -i "$deb"
[ -x "$root/usr/bin/norvale-desktop" ] || fail "installed package has no usr/bin/norvale-desktop"
dpkg_in_root -r norvale-desktop
dpkg_in_root -P norvale-desktop
after=$(listing)
if [ "$after" != "$before" ]; then
  fail "removing and purging left: $(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | tr '\n' ' ')"
fi

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "package check: $(basename "$deb") passes"
