#!/usr/bin/env bash
# Cold start and memory of the desktop shell against the floor: a bare
# WebKitGTK window (bench/shell/bare_webview.c, built here) showing the same
# UI build. Runs both alternately RUNS times (default 5) inside a headless
# session, prints the medians and the ratios shell / bare (aim: <= 1.10).
# Not a test: timings depend on the machine; nothing fails on a ratio.
#
#   bench/shell-startup.sh            (after `make build`)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

shell_bin=${NORVALE_SHELL_BINARY:-"$root/desktop/build/norvale_desktop"}
dist="$root/frontend/dist"
[ -x "$shell_bin" ] || { echo "no shell at $shell_bin: run 'make build' first" >&2; exit 1; }
[ -f "$dist/index.html" ] || { echo "no UI build at $dist: run 'make build' first" >&2; exit 1; }

cc -O2 -o "$work/bare_webview" "$root/bench/shell/bare_webview.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)

cat > "$work/run.sh" <<INNER
set -euo pipefail
for i in \$(seq $runs); do
  # Each run gets fresh profile folders: a first launch, as after log-in.
  for who in shell bare; do
    export XDG_CONFIG_HOME="$work/\$who-\$i/config" XDG_DATA_HOME="$work/\$who-\$i/data" XDG_CACHE_HOME="$work/\$who-\$i/cache"
    mkdir -p "\$XDG_CONFIG_HOME" "\$XDG_DATA_HOME" "\$XDG_CACHE_HOME"
    if [ \$who = shell ]; then
      NORVALE_ALLOW_AUTOMATION=1 /usr/bin/python3 "$root/bench/shell/measure.py" Norvale "$shell_bin" >> "$work/shell.jsonl"
    else
      /usr/bin/python3 "$root/bench/shell/measure.py" bare "$work/bare_webview" "$dist" >> "$work/bare.jsonl"
    fi
  done
done
INNER
"$root/scripts/headless-session.sh" bash "$work/run.sh" > "$work/session.log" 2>&1 || {
  echo "benchmark run failed; its log:" >&2; tail -n 40 "$work/session.log" >&2; exit 1; }

/usr/bin/python3 - "$work/shell.jsonl" "$work/bare.jsonl" <<'PY'
import json, statistics, sys
def load(path):
    rows = [json.loads(line) for line in open(path)]
    return (statistics.median(r["cold_start_ms"] for r in rows), statistics.median(r["memory_kib"] for r in rows),
            len(rows))
shell_start, shell_mem, n = load(sys.argv[1])
bare_start, bare_mem, _ = load(sys.argv[2])
print(f"runs: {n} each (medians)")
print(f"cold start to first paint: shell {shell_start:7.0f} ms   bare web view {bare_start:7.0f} ms   ratio {shell_start / bare_start:.2f}")
print(f"memory after idle (PSS):   shell {shell_mem / 1024:7.1f} MiB  bare web view {bare_mem / 1024:7.1f} MiB  ratio {shell_mem / bare_mem:.2f}")
print("aim: both ratios <= 1.10")
PY
