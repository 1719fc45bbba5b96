#!/usr/bin/env bash
# Installs everything the project needs, and only what is missing: Debian packages
# listed in scripts/apt-packages.txt, a current npm, and each JavaScript package's
# locked dependencies. Safe to run again and again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/apt-packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing Debian packages: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Vite 8 and its plug-ins install cleanly only with npm 11.
npm_major=$(npm --version | cut -d. -f1)
if [ "$npm_major" -lt 11 ]; then
  echo "setup: upgrading npm $(npm --version) to 11"
  "${sudo_cmd[@]}" npm install -g --no-audit --no-fund npm@11
fi

# npm ci only when the lock file changed since the last install.
for dir in frontend service bench; do
  pkg_dir="$root/$dir"
  [ -f "$pkg_dir/package-lock.json" ] || continue
  stamp="$pkg_dir/node_modules/.norvale-lock-hash"
  hash=$(sha256sum "$pkg_dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$hash" ]; then
    echo "setup: npm ci in $dir"
    (cd "$pkg_dir" && npm ci --no-audit --no-fund)
    echo "$hash" > "$stamp"
  fi
done
