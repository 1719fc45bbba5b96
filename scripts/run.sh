#!/usr/bin/env bash
# `make run` (after `make build`): the reference service with its demo data in
# the background, and the desktop shell in front; closing the shell with
# "退出" stops the service too. Without a display, the service alone in the
# foreground, serving the browser UI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${NORVALE_SERVICE_PORT:-8787}
# The service's update host serves this folder (empty until a package is put
# there) on its own port; `make run` builds the shell to ask it for updates.
export NORVALE_UPDATE_HOST_DIR=${NORVALE_UPDATE_HOST_DIR:-$root/service/.data/updates}
export NORVALE_UPDATE_HOST_PORT=${NORVALE_UPDATE_HOST_PORT:-8788}
mkdir -p "$NORVALE_UPDATE_HOST_DIR"
# At the service's own pace (one item every 45 s, a third of them raising
# an alert) a first alert can take several minutes; the demo shows one
# within about a minute.
export NORVALE_SIMULATOR_INTERVAL_MS=${NORVALE_SIMULATOR_INTERVAL_MS:-15000}
shell_bin="$root/desktop/build/norvale_desktop"
has_service=0
[ -f "$root/service/Makefile" ] && has_service=1
has_display=0
[ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] && has_display=1

if [ "$has_display" = 0 ]; then
  if [ "$has_service" = 0 ]; then
    echo "run: no display (\$DISPLAY / \$WAYLAND_DISPLAY) for the desktop shell, and no reference service in" >&2
    echo "     this checkout to serve the browser UI. Run 'make run' from a desktop session." >&2
    exit 1
  fi
  echo "run: no display, so no desktop shell. The reference service serves the browser UI:"
  echo "       open http://127.0.0.1:$port/ in a browser (Ctrl+C here stops the service)"
  exec make -C "$root/service" run
fi

if [ ! -x "$shell_bin" ]; then
  echo "run: no shell at $shell_bin; run 'make build' first" >&2
  exit 1
fi

service_pid=
stop_service() {
  if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
    # The service runs in its own process group (make, node and its children).
    kill -TERM -- "-$service_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$service_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT
trap 'exit 130' INT TERM

if [ "$has_service" = 1 ]; then
  echo "run: starting the reference service on http://127.0.0.1:$port/ (demo data) and its update host on"
  echo "     http://127.0.0.1:$NORVALE_UPDATE_HOST_PORT/app/ (serving $NORVALE_UPDATE_HOST_DIR)"
  setsid make -C "$root/service" run &
  service_pid=$!
  for _ in $(seq 300); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "run: the reference service stopped before it listened on port $port" >&2
      exit 1
    fi
    sleep 0.2
  done
else
  echo "run: no reference service in this checkout; the shell starts without it"
fi

echo "run: starting the desktop shell (quit it from its tray menu: 退出)"
status=0
"$shell_bin" "$@" || status=$?
exit "$status"
