#!/usr/bin/env bash
# Runs a command inside a throw-away desktop session: its own Xvfb display,
# a private D-Bus session bus, a temporary HOME with its own XDG folders and
# an unlocked gnome-keyring (Secret Service). Nothing of the caller's session
# leaks in or out. Used by tests and CI, which run without a display.
#
#   scripts/headless-session.sh <command> [args...]
#
# Inside: a loopback network of its own where it can have one (see below),
# DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME, XDG_{CONFIG,DATA,CACHE,RUNTIME}_DIR,
# NORVALE_SESSION_DIR (the temporary root, kept for artefacts when
# NORVALE_KEEP_SESSION=1), WEBKIT_DISABLE_COMPOSITING_MODE=1 (WebKitGTK
# draws a blank page under Xvfb otherwise) and NO_AT_BRIDGE=1 (avoids a stall
# waiting for an accessibility bus).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi

if [ "${NORVALE_IN_HEADLESS_SESSION:-}" = 1 ]; then
  exec "$@"
fi

# A loopback of its own. The shell's embedded UI calls its service at a fixed
# address (a build setting, 127.0.0.1:8787), so shell tests and benches that
# start a service there would otherwise meet each other, or `make run`. A new
# network namespace takes root (as in CI and the dev container); elsewhere, and
# for a caller whose service runs outside the session (NORVALE_SHARED_NETWORK=1),
# the session shares the machine's loopback.
if [ "${NORVALE_SHARED_NETWORK:-0}" != 1 ] && [ "${NORVALE_SESSION_NETWORK:-}" != private ]; then
  if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
    exec env NORVALE_SESSION_NETWORK=private unshare --net -- \
      bash -c 'ip link set lo up && exec "$@"' headless-session "$0" "$@"
  fi
  echo "headless-session: no network namespace of its own here; the session shares the machine's loopback" >&2
fi

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/norvale-session.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [ "${NORVALE_KEEP_SESSION:-0}" != 1 ]; then rm -rf "$session_dir"; fi
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells us its number.
display_fifo="$session_dir/display"
mkfifo "$display_fifo"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$display_fifo" </dev/null >/dev/null 2>"$session_dir/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 30 display_number <"$display_fifo"; then
  echo "headless-session: Xvfb did not start (see $session_dir/xvfb.log)" >&2
  cat "$session_dir/xvfb.log" >&2 || true
  exit 1
fi

mkdir -p "$session_dir"/{home,config,data,cache,runtime}
chmod 700 "$session_dir/runtime"

export DISPLAY=":$display_number"
export HOME="$session_dir/home"
export XDG_CONFIG_HOME="$session_dir/config"
export XDG_DATA_HOME="$session_dir/data"
export XDG_CACHE_HOME="$session_dir/cache"
export XDG_RUNTIME_DIR="$session_dir/runtime"
export NORVALE_SESSION_DIR="$session_dir"
export WEBKIT_DISABLE_COMPOSITING_MODE=1
export NO_AT_BRIDGE=1
export GTK_A11Y=none
export NORVALE_IN_HEADLESS_SESSION=1
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

# Inside the private bus: unlock a keyring with a throw-away password, then
# run the command. The keyring daemon prints its environment; export it.
# Only the command has the caller's standard input and output (fds 5 and 4 until
# then): the bus and the services it starts on demand get neither, so nothing of
# theirs mixes into a caller that talks to the command over them (a pytest-xdist
# worker, say).
exec 4>&1 5<&0
set +e
dbus-run-session -- bash -c '
  set -e
  if command -v gnome-keyring-daemon >/dev/null; then
    eval "$(printf "norvale-test\n" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null | sed "s/^/export /")"
  fi
  "$@" <&5 >&4 5<&- 4>&-
' headless-session "$@" </dev/null >&2
status=$?
set -e
exit $status
