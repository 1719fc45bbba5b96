#!/usr/bin/env bash
# Start and memory of the desktop shell against the floor: a bare WebKitGTK
# window (bench/shell/bare_webview.cpp, built here against the shell's build)
# showing the same UI on the same origin, from the same in-memory asset table,
# with the same persistent storage. Both are launched directly, automation
# off, and read from outside (bench/shell/measure.py): launch -> the window's
# first frame with the page and its first screen complete, then PSS, RSS and
# anonymous memory once the page has settled.
#
# After a warm-up pair, PAIRS alternating pairs (shell, bare; then bare,
# shell) run, each launch in a fresh session bus and its own profile folders:
# with STARTS=later (the default) a copy of those its contender's warm-up
# launch left, as on any start after the first (the shell's compiled content
# rule is in its cache by then); with STARTS=first, empty ones, as on the
# very first start.
# Printed: min, median and max of each figure, and the range of the per-pair
# ratios shell / bare (aim: <= 1.10), since on a busy machine single
# launches spread far more than the gap under test.
#
# Then memory signed in on Home: a reference service on the embedded UI's
# address (inside the session's own loopback), the demo user's session stored
# as each keeps it (the shell in its keyring, the bare view in local storage),
# HOME_PAIRS alternating pairs launched straight onto Home, memory read after
# HOME_SETTLE seconds from launch (default 65: Home is drawn within a few
# seconds at rest, so some 60 s of idle on Home; sign-in -> Home -> idle).
#
# Then the start-up wait on the notification server: the shell alone, PROBE_PAIRS
# alternating pairs with a server that answers at once and one that answers
# after SLOW_MS; the per-pair difference is what a hung server costs start-up.
#
# Last, the size of the shell's binary stripped, and of its embedded UI.
#
# Every figure is also appended as a JSON line, with the commit and the
# machine's load, to $BENCH_RESULTS (default bench/results/shell-startup.jsonl).
# Not a test: timings depend on the machine; nothing fails on a ratio.
#
#   bench/shell-startup.sh          (after `make build`)
#   PAIRS=5 SETTLE=30 HOME_PAIRS=3 HOME_SETTLE=60 PROBE_PAIRS=3 SLOW_MS=3000 bench/shell-startup.sh
#   PAIRS=0 HOME_PAIRS=3 PROBE_PAIRS=0 bench/shell-startup.sh    (memory on Home only)
#   STARTS=first bench/shell-startup.sh                            (first starts, empty profiles)
# The load average is printed before and after; a 1-minute load over 2 at the
# start is warned about (a figure taken then is no evidence for an aim).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${PAIRS:-5}
settle=${SETTLE:-30}
home_pairs=${HOME_PAIRS:-3}
home_settle=${HOME_SETTLE:-65}
starts=${STARTS:-later}
case $starts in first | later) ;; *) echo "STARTS is first or later, not $starts" >&2; exit 2 ;; esac
probe_pairs=${PROBE_PAIRS:-3}
slow_ms=${SLOW_MS:-3000}
results=${BENCH_RESULTS:-"$root/bench/results/shell-startup.jsonl"}
work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

build=${NORVALE_BUILD_DIR:-"$root/desktop/build"}
shell_bin=${NORVALE_SHELL_BINARY:-"$build/norvale_desktop"}
[ -x "$shell_bin" ] || { echo "no shell at $shell_bin: run 'make build' first" >&2; exit 1; }
[ -f "$build/libnorvale_assets.a" ] || { echo "no asset table at $build/libnorvale_assets.a: run 'make build' first" >&2; exit 1; }

# The floor links the shell's own asset table and its lookup, so both serve
# the very same bytes the same way (headers from the sources of that build,
# which may be another tree's: bench/compare.sh). The asset lookup is in
# src/lib/shell/ since the core was grouped into folders, at the top of
# src/lib before; both are searched so an older base still compares.
sources=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
c++ -std=c++20 -O2 -o "$work/bare_webview" "$root/bench/shell/bare_webview.cpp" -I "${sources:-$root/desktop}/src/lib" \
  -I "${sources:-$root/desktop}/src/lib/shell" \
  "$build/libnorvale_assets.a" "$build/libnorvale_core.a" \
  $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0 libbrotlidec)

# One launch: its own session bus with an unlocked keyring (as after log-in),
# the accessibility bridge on (as on a desktop), fresh profile folders.
cat > "$work/launch.sh" <<'INNER'
set -euo pipefail
out=$1 profile=$2; shift 2
export XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
unset NO_AT_BRIDGE GTK_A11Y
dbus-run-session -- bash -c '
  eval "$(printf "norvale-bench\n" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null | sed "s/^/export /")"
  exec /usr/bin/python3 "$@"' launch "$@" >> "$out"
INNER

cat > "$work/run.sh" <<INNER
set -euo pipefail
measure="$root/bench/shell/measure.py"
n=0
launch() { # <contender> <out> <measure args...>
  n=\$((n + 1))
  # A later start: the profile as the contender's warm-up launch left it.
  if [ "$starts" = later ] && [ -d "$work/first-\$1" ]; then cp -a "$work/first-\$1" "$work/profile-\$n"; fi
  bash "$work/launch.sh" "$work/\$2" "$work/profile-\$n" "\$measure" "\${@:3}"
  [ -d "$work/first-\$1" ] || cp -a "$work/profile-\$n" "$work/first-\$1"
}
shell() { launch shell "\$1" --settle "\$2" --notifications "\$3" "\${@:4}" Norvale "$shell_bin"; }
bare() { launch bare "\$1" --settle "\$2" "\${@:3}" Bare "$work/bare_webview"; }
# Warm-up: the first launches fill the page cache (and, for STARTS=later,
# the profiles every later launch starts from); their figures are dropped.
shell warmup.jsonl 0 prompt; bare warmup.jsonl 0
for i in \$(seq $pairs); do
  if [ \$((i % 2)) = 1 ]; then shell shell.jsonl $settle prompt; bare bare.jsonl $settle
  else bare bare.jsonl $settle; shell shell.jsonl $settle prompt; fi
done
if [ $home_pairs -gt 0 ]; then
  node "$root/service/scripts/start-test-server.mjs" --port 8787 --data "$work/service" --seed demo \
    > "$work/service.out" 2> "$work/service.log" &
  service=\$!
  trap 'kill \$service 2>/dev/null || true' EXIT
  for _ in \$(seq 300); do grep -q '^NORVALE_SERVICE_URL=' "$work/service.out" && break; sleep 0.2; done
  grep -q '^NORVALE_SERVICE_URL=' "$work/service.out" || { echo "the reference service did not start"; cat "$work/service.log"; exit 1; }
  /usr/bin/python3 "$root/bench/shell/demo_session.py" http://127.0.0.1:8787 > "$work/session.json"
  home() { "\$1" "\$1-home.jsonl" $home_settle \${3:-} --session "$work/session.json" --session-via "\$2"; }
  for i in \$(seq $home_pairs); do
    if [ \$((i % 2)) = 1 ]; then home shell keyring prompt; home bare env
    else home bare env; home shell keyring prompt; fi
  done
fi
for i in \$(seq $probe_pairs); do
  if [ \$((i % 2)) = 1 ]; then shell prompt.jsonl 0 prompt; shell slow.jsonl 0 slow:$slow_ms
  else shell slow.jsonl 0 slow:$slow_ms; shell prompt.jsonl 0 prompt; fi
done
INNER
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
if awk -v l="${load_before%% *}" 'BEGIN { exit !(l > 2) }'; then
  echo "WARNING: the 1-minute load is $load_before at the start (over 2): these figures are no evidence for an aim" >&2
fi
"$root/scripts/headless-session.sh" bash "$work/run.sh" > "$work/session.log" 2>&1 || {
  echo "benchmark run failed; its log:" >&2; tail -n 40 "$work/session.log" >&2; exit 1; }
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

stripped="$work/norvale_desktop.stripped"
strip -o "$stripped" "$shell_bin"
generated="$build/generated/embedded_assets.cpp"

mkdir -p "$(dirname "$results")"
/usr/bin/python3 - "$work" "$results" "$shell_bin" "$stripped" "$generated" "$load_before" "$load_after" "$root" "$starts" <<'PY'
import datetime, json, os, re, socket, statistics, subprocess, sys
work, results, binary, stripped, generated, load_before, load_after, root, starts = sys.argv[1:]
# Helpers the session starts may print to the same output: only the JSON lines count.
rows = lambda name: [json.loads(line) for line in open(os.path.join(work, name)) if line.startswith("{")] if os.path.exists(os.path.join(work, name)) else []
shell, bare, prompt, slow = rows("shell.jsonl"), rows("bare.jsonl"), rows("prompt.jsonl"), rows("slow.jsonl")
shell_home, bare_home = rows("shell-home.jsonl"), rows("bare-home.jsonl")
git = lambda *args: subprocess.run(["git", "-C", root, *args], capture_output=True, text=True).stdout.strip()
stamp = {
    "bench": "shell-startup", "at": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
    "commit": git("rev-parse", "--short=12", "HEAD"), "dirty": bool(git("status", "--porcelain", "--untracked-files=no")),
    "host": socket.gethostname(), "cpus": os.cpu_count(), "starts": starts,
    "load_before": [float(x) for x in load_before.split()], "load_after": [float(x) for x in load_after.split()],
}

def spread(values):
    return {"min": min(values), "median": statistics.median(values), "max": max(values), "n": len(values)}

figures = {
    "window_ms": lambda r: r["window_ms"],
    "first_paint_ms": lambda r: r["first_paint_ms"],
    "first_screen_ms": lambda r: r["first_screen_ms"],
    "app_pss_mib": lambda r: r["app"]["pss_kib"] / 1024,
    "app_rss_mib": lambda r: r["app"]["rss_kib"] / 1024,
    "app_anon_mib": lambda r: r["app"]["anon_kib"] / 1024,
    # Pages no other process shares: unlike PSS, the same whatever else on
    # the machine maps the same libraries.
    "app_private_mib": lambda r: sum(p["rollup_kib"]["Private_Clean"] + p["rollup_kib"]["Private_Dirty"]
                                     for p in r["processes"] if "rollup_kib" in p) / 1024,
    "with_helpers_pss_mib": lambda r: (r["app"]["pss_kib"] + r["helpers"]["pss_kib"]) / 1024,
    "with_helpers_rss_mib": lambda r: (r["app"]["rss_kib"] + r["helpers"]["rss_kib"]) / 1024,
    "with_helpers_anon_mib": lambda r: (r["app"]["anon_kib"] + r["helpers"]["anon_kib"]) / 1024,
}
lines = []
print(f"commit {stamp['commit']}{' (uncommitted changes)' if stamp['dirty'] else ''}, load {load_before} -> {load_after}, "
      f"{'later starts (profiles as the first start left them)' if starts == 'later' else 'first starts (empty profiles)'}")


def compare(shell, bare, figures, suffix, title):
    print(title)
    print(f"{'':24}{'shell min / median / max':>30}{'bare min / median / max':>30}   ratio per pair")
    for name, get in figures.items():
        s, b = [get(r) for r in shell], [get(r) for r in bare]
        ratios = [x / y for x, y in zip(s, b) if y]
        entry = {**stamp, "figure": name + suffix, "shell": spread(s), "bare": spread(b),
                 "ratio": {"min": min(ratios), "median": statistics.median(ratios), "max": max(ratios)},
                 "shell_values": s, "bare_values": b}
        lines.append(entry)
        f = (lambda v: f"{v:7.0f}") if name.endswith("_ms") else (lambda v: f"{v:7.1f}")
        print(f"{name:24}{f(min(s))} {f(statistics.median(s))} {f(max(s))}   {f(min(b))} {f(statistics.median(b))} {f(max(b))}"
              f"   {min(ratios):.2f} .. {max(ratios):.2f} (median {statistics.median(ratios):.2f})")
    print("aim: start and memory ratios <= 1.10")

    # Which processes make up the memory, from the last pair.
    for row in (shell[-1], bare[-1]):
        parts = ", ".join(f"{p['name']}{' (helper)' if p.get('helper') else ''} {p['pss_kib'] / 1024:.1f}"
                          for p in sorted(row["processes"], key=lambda p: -p["pss_kib"]))
        print(f"  {row['contender']} PSS by process (MiB): {parts}")
    # Where each contender's own memory lies (private pages: what PSS keeps
    # whatever else shares the libraries), from the last pair.
    own = lambda p: (p["rollup_kib"]["Private_Clean"] + p["rollup_kib"]["Private_Dirty"]) / 1024
    for row in (shell[-1], bare[-1]):
        for p in sorted((p for p in row["processes"] if "rollup_kib" in p), key=lambda p: -own(p)):
            r = p["rollup_kib"]
            largest = ", ".join(f"{os.path.basename(m['mapping']) or m['mapping']} {m['private_kib'] / 1024:.1f}"
                                for m in p["largest_private"][:5])
            print(f"  {row['contender']:8} {p['name']:16} private {own(p):6.1f} (anon {r['Anonymous'] / 1024:6.1f}),"
                  f" PSS anon {r['Pss_Anon'] / 1024:6.1f} file {r['Pss_File'] / 1024:6.1f} MiB; largest: {largest}")


if shell and bare:
    compare(shell, bare, figures, "", f"{len(shell)} pairs after a warm-up, signed out; memory after {shell[0]['settle_s']:.0f} s")
if shell_home and bare_home:
    memory = {name: get for name, get in figures.items() if name.endswith("_mib")}
    compare(shell_home, bare_home, memory, "_home",
            f"{len(shell_home)} pairs signed in on Home; memory after {shell_home[0]['settle_s']:.0f} s")

if prompt and slow and any(r["probe_ms"] is None for r in prompt + slow):
    launch = [s["first_screen_ms"] - p["first_screen_ms"] for p, s in zip(prompt, slow)]
    lines.append({**stamp, "figure": "slow_notification_server_cost_ms", "server_delay": slow[0]["notifications"],
                  "asked_before_first_screen": False, "first_screen_cost_from_launch": spread(launch)})
    print(f"notification server answering late: not asked in every launch; first screen, slow - prompt, from launch: "
          f"{min(launch):+.0f} .. {max(launch):+.0f} ms (median {statistics.median(launch):+.0f})")
elif prompt and slow:
    # Launch noise before the shell asks the server (loading, toolkit start) is
    # the same for both servers; counted from the call, only the wait is left.
    after = lambda r, key: r[key] - r["probe_ms"]
    costs = [after(s, "first_screen_ms") - after(p, "first_screen_ms") for p, s in zip(prompt, slow)]
    window = [after(s, "window_ms") - after(p, "window_ms") for p, s in zip(prompt, slow)]
    launch = [s["first_screen_ms"] - p["first_screen_ms"] for p, s in zip(prompt, slow)]
    probe = {**stamp, "figure": "slow_notification_server_cost_ms", "server_delay": slow[0]["notifications"],
             "probe_at_ms": spread([r["probe_ms"] for r in prompt + slow]),
             "first_screen_after_probe_prompt": spread([after(r, "first_screen_ms") for r in prompt]),
             "first_screen_after_probe_slow": spread([after(r, "first_screen_ms") for r in slow]),
             "first_screen_cost": spread(costs), "window_cost": spread(window), "first_screen_cost_from_launch": spread(launch)}
    lines.append(probe)
    signed = lambda values: f"{min(values):+.0f} .. {max(values):+.0f} ms (median {statistics.median(values):+.0f})"
    print(f"notification server answering {slow[0]['notifications'].split(':')[1]} ms late vs at once, shell alone, {len(costs)} pairs;"
          f" the shell asks it {min(r['probe_ms'] for r in prompt + slow):.0f} .. {max(r['probe_ms'] for r in prompt + slow):.0f} ms after launch:")
    print(f"  counted from that call: first screen {signed(costs)}, window's first frame {signed(window)}")
    print(f"  counted from launch:    first screen {signed(launch)}")

table = open(generated).read() if os.path.exists(generated) else ""
embedded = sum(int(n) for n in re.findall(r"_size = (\d+);", table))
entries = len(re.findall(r"_size = (\d+);", table))
size = {**stamp, "figure": "binary_bytes", "unstripped": os.path.getsize(binary), "stripped": os.path.getsize(stripped),
        "embedded_ui": embedded, "embedded_files": entries}
lines.append(size)
print(f"binary: {size['stripped'] / 1024:.0f} KiB stripped ({size['unstripped'] / 1024:.0f} KiB with symbols), "
      f"of which the embedded UI {embedded / 1024:.0f} KiB Brotli in {entries} files")

with open(results, "a") as out:
    for entry in lines:
        out.write(json.dumps(entry) + "\n")
print(f"appended to {results}")
PY
