"""The tray half of the alert latency: from the service raising a
notification (the control line that makes it emit `notification.created`)
to the shell's StatusNotifierItem announcing the tooltip with the new
unread count over D-Bus, as a desktop's tray host would see it.

    alert_tray_latency.py <events>    prints one JSON line

Runs inside scripts/headless-session.sh (bench/alert-latency.mjs runs it
there) and starts a fresh reference service on the embedded UI's address.
The shell is started by WebKitWebDriver only to put the demo session in
place; the tooltip is read from the bus, never from the page."""

import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

from gi.repository import Gio, GLib

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "desktop" / "e2e"))
import shell_harness as h  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
# The embedded UI's build settings name the service's address.
PORT = 8787
API = f"http://127.0.0.1:{PORT}"


class TooltipWatch(threading.Thread):
    """Records (time, tooltip) for every ToolTip change the item announces,
    on a thread of its own so that the time is taken when the signal
    arrives, not when the bench next looks."""

    def __init__(self, service: str):
        super().__init__(daemon=True)
        self.service = service
        self.seen: list[tuple[float, str]] = []
        self.changed = threading.Condition()
        self.ready = threading.Event()

    def run(self):
        context = GLib.MainContext.new()
        context.push_thread_default()
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.signal_subscribe(self.service, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                             "/StatusNotifierItem", None, Gio.DBusSignalFlags.NONE, self.on_signal)
        self.ready.set()
        GLib.MainLoop(context).run()

    def on_signal(self, _bus, _sender, _path, _iface, _signal, parameters):
        at = time.time()
        _, changed, _ = parameters.unpack()
        if "ToolTip" in changed:
            with self.changed:
                self.seen.append((at, changed["ToolTip"][2]))
                self.changed.notify_all()

    def first_since(self, since: float, text: str, timeout=30.0) -> float:
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for at, seen in self.seen:
                    if at >= since and seen == text:
                        return at
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"the tooltip never became {text!r}; saw {self.seen[-5:]!r}")
                self.changed.wait(left)


class Service:
    """A fresh reference service on the UI's address, raising notifications
    on its control lines."""

    def __init__(self, data_dir: str):
        self.process = subprocess.Popen(
            ["node", str(ROOT / "service" / "scripts" / "start-test-server.mjs"), "--control", "--port", str(PORT),
             "--data", data_dir, "--seed", "demo"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
            env={**os.environ, "NORVALE_QUIET": "1", "NORVALE_SIMULATOR_WAKE_RATIO": "1"})
        line = self.process.stdout.readline()
        if not line.startswith("NORVALE_SERVICE_URL="):
            raise AssertionError(f"the service did not start on {API}: {line!r}")

    def tick(self, monitor: str) -> list[str]:
        self.process.stdin.write(f"tick {monitor}\n")
        answer = self.process.stdout.readline()
        if not answer.startswith("TICK "):
            raise AssertionError(f"unexpected control answer {answer!r}")
        return json.loads(answer[5:])["notificationIds"]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=15)


def api(method: str, path: str, token: str | None = None, body: dict | None = None):
    request = urllib.request.Request(
        f"{API}/api{path}", method=method, data=None if body is None else json.dumps(body).encode(),
        headers={"content-type": "application/json", **({"authorization": f"Bearer {token}"} if token else {})})
    with urllib.request.urlopen(request, timeout=10) as response:
        return json.load(response)["data"]


def tooltip_for(count: int) -> str:
    return "Norvale" if count <= 0 else f"Norvale ({'99+' if count >= 100 else count} 条未读)"


def main():
    events = int(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="norvale-bench-tray-") as data_dir:
        service = Service(data_dir)
        try:
            print(json.dumps({"events": events, "latencies_ms": measure(service, events)}))
        finally:
            service.stop()


def measure(service: Service, events: int) -> list[float]:
    login = api("POST", "/auth/login", body={"account": "demo@norvale.local", "password": "norvale-demo"})
    token = login["access_token"]
    user = login["user"]
    session = json.dumps({"token": token, "user": {
        "id": str(user.get("id") or user.get("_id")), "email": user["email"], "username": user["username"],
        "timeZone": user.get("timeZone", "Asia/Shanghai"), "locale": "en"}})
    monitors = [m["id"] for m in api("GET", "/monitors?recentHours=168", token)]
    # From nothing unread, so that the count the tooltip shows changes with every event.
    api("PATCH", "/notifications/read-all", token, {})

    page = h.PageSession()
    try:
        h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
        wid = h.wait_for(h.visible_windows, what="the window")[0]
        pid = int(subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)
        watch = TooltipWatch(f"org.kde.StatusNotifierItem-{pid}-1")
        watch.start()
        watch.ready.wait(10)
        page.run("localStorage.setItem('norvale_auth', arguments[0]);"
                 "localStorage.setItem('norvale_web_locale', 'en');"
                 "location.assign('/app/home');", session)
        h.wait_for(lambda: page.run("return !!document.querySelector('[data-testid=nav-rail]')"), timeout=60,
                   what="the signed-in frame")

        turn = 0

        def raise_one() -> tuple[float, str]:
            """Arrivals until one raises a notification: when, and the tooltip it should lead to."""
            nonlocal turn
            for _ in range(len(monitors) * 10):
                monitor = monitors[turn % len(monitors)]
                turn += 1
                before = time.time()
                if service.tick(monitor):
                    count = api("GET", "/notifications/unread-count", token)["count"]
                    if count >= 99:
                        # "99+" would stop changing: from none unread again.
                        api("PATCH", "/notifications/read-all", token, {})
                        continue
                    return before, tooltip_for(count)
            raise AssertionError("no notification raised")

        # The first event also waits for the channel to connect.
        raised_at, text = raise_one()
        watch.first_since(raised_at, text, timeout=60)
        latencies = []
        for _ in range(events):
            raised_at, text = raise_one()
            latencies.append((watch.first_since(raised_at, text) - raised_at) * 1000.0)
        return latencies
    finally:
        page.close()


if __name__ == "__main__":
    main()
