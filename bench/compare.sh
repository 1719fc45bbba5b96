#!/usr/bin/env bash
# A branch against a base, side by side: both trees built (UI and shell), then
# the benchmarks run in alternating rounds (base, head; head, base; ...) so
# that a drift in the machine's load falls on both alike. Printed for every
# figure of the performance table: base and head (min / median / max over the
# rounds), and head / base with its range over the rounds' pairs, together
# with the load average before and after every run.
#
#   bench/compare.sh BASE_REF [HEAD_REF]
#   ROUNDS=3 BENCHES=timeline,first-load,startup,alerts,ui-size bench/compare.sh main
#
# HEAD_REF defaults to this checkout as it stands (uncommitted changes
# included, built here if needed); a ref is checked out, as BASE_REF always
# is, into a worktree of its own under $COMPARE_DIR (default
# ${TMPDIR:-/tmp}/norvale-compare/<commit>), built there once and kept for
# the next comparison (the first build of a tree takes 10-40 minutes).
# BASE_TREE or HEAD_TREE name an already built checkout to use instead.
#
# Each side runs its own tree's benchmarks (its UI, its service, its shell),
# except the shell's start-up and memory, which this checkout's
# bench/shell-startup.sh measures for both builds (it also takes memory
# signed in on Home, which an older tree's script may not).
#
# Settings (environment): ROUNDS (3), SIZES (monitor-timeline, 500),
# EVENTS (alert-latency, 20), PAIRS / HOME_PAIRS / SETTLE / HOME_SETTLE
# (shell-startup; 1 / 1 / 30 / 65 a round). A round of all four takes some
# 6-8 minutes a side at rest.
#
# At rest only: with a 1-minute load over 2 at the start the run is refused
# (COMPARE_FORCE=1 runs it anyway, marked as no evidence). Not a test: nothing
# fails on a ratio.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BASE_REF [HEAD_REF]" >&2; exit 2; }
base_ref=$1 head_ref=${2:-}
rounds=${ROUNDS:-3}
benches=${BENCHES:-timeline,first-load,startup,alerts,ui-size}
sizes=${SIZES:-500}
events=${EVENTS:-20}
compare_dir=${COMPARE_DIR:-"${TMPDIR:-/tmp}/norvale-compare"}
for b in ${benches//,/ }; do
  case $b in timeline | first-load | startup | alerts) ;; *) echo "unknown bench $b: timeline, first-load, startup or alerts" >&2; exit 2 ;; esac
done

load1() { cut -d' ' -f1 /proc/loadavg; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
if awk -v l="$(load1)" 'BEGIN { exit !(l > 2) }'; then
  if [ "${COMPARE_FORCE:-0}" != 1 ]; then
    echo "refused: the 1-minute load is $(loadavg) (over 2); the machine is not at rest. COMPARE_FORCE=1 runs anyway." >&2
    exit 1
  fi
  echo "WARNING: the 1-minute load is $(loadavg) (over 2): the figures below are NO evidence for an aim." >&2
fi

# A tree for a ref: a detached worktree of that commit, with this checkout's
# npm dependencies (linked) and its development signing key.
tree_for() { # <ref>
  local commit dir
  commit=$(git -C "$here" rev-parse --verify "$1^{commit}") || { echo "no commit $1" >&2; exit 1; }
  dir="$compare_dir/$commit"
  if [ ! -d "$dir" ]; then
    mkdir -p "$compare_dir"
    git -C "$here" worktree add --detach "$dir" "$commit" >&2
    for part in frontend service bench; do
      if [ -d "$here/$part/node_modules" ] && [ ! -e "$dir/$part/node_modules" ]; then
        ln -s "$here/$part/node_modules" "$dir/$part/node_modules"
      fi
    done
    if ! cmp -s "$here/frontend/package-lock.json" "$dir/frontend/package-lock.json"; then
      echo "WARNING: $1 has other UI dependencies than this checkout; its build uses this checkout's" >&2
    fi
  fi
  echo "$dir"
}
build_tree() { # <dir>
  if [ -d "$here/desktop/.update-key" ] && [ ! -e "$1/desktop/.update-key" ]; then cp -a "$here/desktop/.update-key" "$1/desktop/"; fi
  [ -f "$1/frontend/dist/index.html" ] || make -C "$1/frontend" build >&2
  make -C "$1/desktop" build >&2
}

base_tree=${BASE_TREE:-$(tree_for "$base_ref")}
if [ -n "${HEAD_TREE:-}" ]; then head_tree=$HEAD_TREE
elif [ -n "$head_ref" ]; then head_tree=$(tree_for "$head_ref")
else head_tree=$here; fi
echo "base: ${BASE_TREE:+the tree }${BASE_TREE:-$base_ref} at $(git -C "$base_tree" rev-parse --short=12 HEAD) in $base_tree"
echo "head: ${HEAD_TREE:+the tree }${HEAD_TREE:-${head_ref:-this checkout}} at $(git -C "$head_tree" rev-parse --short=12 HEAD) in $head_tree"
echo "building both trees (only what changed)..."
build_tree "$base_tree"
build_tree "$head_tree"

work=$(mktemp -d "${TMPDIR:-/tmp}/norvale-compare-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/results"
if awk -v l="$(load1)" 'BEGIN { exit !(l > 2) }' && [ "${COMPARE_FORCE:-0}" != 1 ]; then
  echo "refused: after the builds the 1-minute load is $(loadavg) (over 2); wait for the machine to settle and run again" >&2
  exit 1
fi

# One benchmark for one side in one round; its JSON lines and output kept
# under results/<side>-<round>-<bench>.*, the load before and after noted.
run() { # <side> <tree> <round> <bench>
  local side=$1 tree=$2 round=$3 bench=$4 out="$work/results/$1-$3-$4" before
  before=$(loadavg)
  printf '%-5s round %-2s %-11s load %s' "$side" "$round" "$bench" "$before"
  case $bench in
    timeline)
      BENCH_RESULTS="$out.jsonl" NORVALE_SHELL_BINARY="$tree/desktop/build/norvale_desktop" \
        node "$tree/bench/monitor-timeline.mjs" --rounds 1 --sizes "$sizes" --keep-build "$work/ui-$side" > "$out.log" 2>&1 ;;
    first-load)
      BENCH_RESULTS="$out.jsonl" node "$tree/bench/first-load.mjs" --rounds 1 --keep-build "$work/ui-$side" > "$out.log" 2>&1 ;;
    startup)
      BENCH_RESULTS="$out.jsonl" NORVALE_BUILD_DIR="$tree/desktop/build" PAIRS=${PAIRS:-1} HOME_PAIRS=${HOME_PAIRS:-1} \
        PROBE_PAIRS=0 SETTLE=${SETTLE:-30} HOME_SETTLE=${HOME_SETTLE:-65} \
        "$here/bench/shell-startup.sh" > "$out.log" 2>&1 ;;
    ui-size)
      BENCH_RESULTS="$out.jsonl" node "$tree/bench/ui-size.mjs" --keep-build "$work/ui-$side" > "$out.log" 2>&1 ;;
    alerts)
      NORVALE_SHELL_BINARY="$tree/desktop/build/norvale_desktop" \
        node "$tree/bench/alert-latency.mjs" --events "$events" > "$out.log" 2>&1 ;;
  esac || { echo; echo "$side $bench failed in round $round; its log:" >&2; tail -n 30 "$out.log" >&2; exit 1; }
  printf ' -> %s\n' "$(loadavg)"
  printf '%s\n%s\n' "$before" "$(loadavg)" > "$out.load"
}

for round in $(seq "$rounds"); do
  for bench in ${benches//,/ }; do
    # Sizes do not depend on the machine: taken once.
    if [ "$bench" = ui-size ] && [ "$round" != 1 ]; then continue; fi
    if [ $((round % 2)) = 1 ]; then run base "$base_tree" "$round" "$bench"; run head "$head_tree" "$round" "$bench"
    else run head "$head_tree" "$round" "$bench"; run base "$base_tree" "$round" "$bench"; fi
  done
done

/usr/bin/python3 - "$work/results" "$rounds" <<'PY'
import json, os, re, statistics, sys
results, rounds = sys.argv[1], int(sys.argv[2])


def rows(side, rnd, bench):
    path = os.path.join(results, f"{side}-{rnd}-{bench}.jsonl")
    return [json.loads(l) for l in open(path) if l.startswith("{")] if os.path.exists(path) else []


def log(side, rnd, bench):
    path = os.path.join(results, f"{side}-{rnd}-{bench}.log")
    return open(path).read() if os.path.exists(path) else ""


def longest(items, phase=None):
    items = [i for i in (items or []) if phase is None or i.get("phase") == phase]
    return max((i["duration"] for i in items), default=0.0)


def median_of(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


# Each figure: a name, and how to read it from one side's round (None if absent).
figures = []
for engine in ("webkit", "chromium"):
    def timeline(key, engine=engine):
        def get(side, rnd):
            r = [x for x in rows(side, rnd, "timeline") if x.get("engine") == engine]
            return median_of([key(x) for x in r]) if r else None
        return get
    figures += [
        (f"timeline {engine}: first monitor load, ms", timeline(lambda x: x["navigation"])),
        (f"timeline {engine}: frame gaps on the first load", timeline(lambda x: len([g for g in x["frame_gaps"] if g["phase"] == "load"]))),
        (f"timeline {engine}: longest frame gap, load, ms", timeline(lambda x: longest(x["frame_gaps"], "load"))),
        (f"timeline {engine}: tab switch until drawn, ms", timeline(lambda x: x["tab"])),
        (f"timeline {engine}: longest frame gap, switches, ms", timeline(lambda x: max(longest(x["frame_gaps"], p) for p in ("tab", "gate", "evidence", "back")))),
    ]
figures.append(("timeline chromium: longest long task, ms", lambda s, r: median_of(
    [longest(x["long_tasks"]) for x in rows(s, r, "timeline") if x.get("engine") == "chromium" and x["long_tasks"] is not None])))


def first_load(screen, key):
    return lambda s, r: median_of([key(x) for x in rows(s, r, "first-load") if x.get("screen") == screen])


figures += [
    ("first-load home: meaningful paint after the document, ms", first_load("home", lambda x: x["after_document"])),
    ("first-load sign-in: longest task, ms", first_load("sign-in", lambda x: longest(x["long_tasks"]))),
]


def startup(figure, part="ratio"):
    def get(s, r):
        for x in rows(s, r, "startup"):
            if x.get("figure") == figure:
                return x[part]["median"]
        return None
    return get


figures += [
    ("shell start-up, first screen, shell / bare", startup("first_screen_ms")),
    ("shell start-up, first screen, shell, ms", startup("first_screen_ms", "shell")),
    ("shell memory signed out, PSS with helpers, shell / bare", startup("with_helpers_pss_mib")),
    ("shell memory on Home after idle, PSS with helpers, shell / bare", startup("with_helpers_pss_mib_home")),
    ("shell memory on Home after idle, PSS with helpers, shell, MiB", startup("with_helpers_pss_mib_home", "shell")),
    ("shell memory on Home after idle, private, shell / bare", startup("app_private_mib_home")),
]


def alerts(which, stat):
    def get(s, r):
        text = log(s, r, "alerts")
        block = text.split(which, 1)
        m = re.search(rf"{stat} ([0-9.]+) ms", block[1]) if len(block) == 2 else None
        return float(m.group(1)) if m else None
    return get


figures += [
    ("alert-latency page: emit -> card, median ms", alerts("alert card drawn", "median")),
    ("alert-latency tray: emit -> tooltip, median ms", alerts("tray tooltip", "median")),
    ("alert-latency tray: emit -> tooltip, p90 ms", alerts("tray tooltip", "p90")),
]

figures.append(("ui-size: sign-in JS + language table, Brotli, largest language, KiB", lambda s, r: max(
    (x["js_with_table"]["brotli"] / 1024 for x in rows(s, r, "ui-size") if x.get("figure") == "first-screen"), default=None)))

fmt = lambda v: "-" if v is None else (f"{v:.2f}" if abs(v) < 10 else f"{v:.0f}")
spread = lambda vs: "-" if not vs else f"{fmt(min(vs))} / {fmt(statistics.median(vs))} / {fmt(max(vs))}"
print(f"\n{rounds} rounds, alternating; min / median / max over the rounds; ratio head / base per round")
print(f"{'figure':64} {'base':>22} {'head':>22}   head / base")
for name, get in figures:
    base = [get("base", r) for r in range(1, rounds + 1)]
    head = [get("head", r) for r in range(1, rounds + 1)]
    if all(v is None for v in base + head):
        continue
    ratios = [h / b for b, h in zip(base, head) if b is not None and h is not None and b != 0]
    ratio = f"{statistics.median(ratios):.2f} ({min(ratios):.2f} .. {max(ratios):.2f})" if ratios else "-"
    print(f"{name:64} {spread([v for v in base if v is not None]):>22} {spread([v for v in head if v is not None]):>22}   {ratio}")
print("a ratio over 1 is head slower (or larger); at a load over 2 no figure is evidence")
PY
