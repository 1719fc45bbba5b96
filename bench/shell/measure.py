"""Start and memory of one web-view application, read from outside it, with
automation off: the process is launched as a user's launcher would, its
frames are read off the X screen and its memory off /proc.

    measure.py [--settle S] [--notifications none|prompt|slow:MS]
               [--session FILE --session-via keyring|env] <name> <binary> [args...]

prints one JSON line. Runs inside its own session bus (bench/shell-startup.sh
starts a fresh one per launch), so that whatever D-Bus starts for the
application (the keyring daemon, the accessibility bus) is this run's alone.

Start, from the launch (just before exec) to:
  window_ms       the first frame of a mapped window (whatever it shows);
  first_paint_ms  the first frame that shows more than a blank window, i.e.
                  the page has drawn something of its own;
  first_screen_ms the first frame equal to the settled one: the first screen
                  complete (text, images, layout).
  probe_ms        when the notification server got its first call, if any
                  (the frames after it show what a slow answer delays).
Frames are sampled every FRAME_INTERVAL on a few rows and columns across the
window: cheap enough not to steal the machine from what is measured, dense
enough to cross the first screen's text.

--session starts the application signed in, with the stored session in FILE
(the UI's session record): put in this bus's keyring first, where the shell
keeps it (keyring), or named to the application in BARE_SESSION_FILE (env,
for bench/shell/bare_webview.cpp).

Memory, after --settle seconds (a web view keeps growing for some 30 s after
its first paint): PSS, RSS and anonymous memory of the application's process
tree (UI, web and network processes) and, apart, of the helpers on its
session bus (the keyring daemon, the accessibility bus and whatever else the
session started for it), each summed and listed by process."""

import argparse
import json
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gio", "2.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

FRAME_INTERVAL = 0.008
# The screen is considered settled after this long without a change.
QUIET_SECONDS = 3.0
FRAME_TIMEOUT = 90.0
# Sampled lines, as fractions of the window (1280 x 800 at the screen's origin).
ROWS = (0.12, 0.3, 0.45, 0.55, 0.7, 0.88)
COLUMNS = (0.25, 0.5, 0.75)
WINDOW = (1280, 800)
# Two frames are the same screen when they differ in fewer pixels than this
# share (a blinking caret must not count as a new screen).
SAME_SCREEN = 0.002


def children_of(pid: int) -> list[int]:
    out = []
    try:
        for task in Path(f"/proc/{pid}/task").iterdir():
            try:
                out += [int(c) for c in (task / "children").read_text().split()]
            except OSError:
                pass
    except OSError:
        pass
    return out


def tree(pid: int) -> list[int]:
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        todo += children_of(p)
    return pids


ROLLUP = ("Rss", "Pss", "Pss_Anon", "Pss_File", "Shared_Clean", "Shared_Dirty", "Private_Clean", "Private_Dirty",
          "Anonymous", "Swap")


def largest_mappings(pid: int, count: int = 8) -> list[dict]:
    """Where a process's own memory lies: private KiB by mapping (a file,
    [heap], or anonymous), the largest first."""
    private: dict[str, int] = {}
    name = "[anonymous]"
    try:
        for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
            head = line.split()
            if head and "-" in head[0] and ":" not in head[0]:
                name = head[5] if len(head) > 5 else "[anonymous]"
            elif head and head[0] in ("Private_Clean:", "Private_Dirty:"):
                private[name] = private.get(name, 0) + int(head[1])
    except OSError:
        return []
    return [{"mapping": k, "private_kib": v} for k, v in sorted(private.items(), key=lambda kv: -kv[1])[:count]]


def memory_of(pid: int, breakdown: bool = False) -> dict | None:
    """PSS, RSS and anonymous memory in KiB, or None when the process is gone;
    with `breakdown`, every field of smaps_rollup and the largest mappings."""
    try:
        rollup = Path(f"/proc/{pid}/smaps_rollup").read_text()
        name = Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return None
    fields = {}
    for line in rollup.splitlines():
        key, _, rest = line.partition(":")
        if key in ROLLUP:
            fields[key] = int(rest.split()[0])
    out = {"pid": pid, "name": name, "pss_kib": fields.get("Pss", 0), "rss_kib": fields.get("Rss", 0),
           "anon_kib": fields.get("Anonymous", 0)}
    if breakdown:
        out["rollup_kib"] = fields
        out["largest_private"] = largest_mappings(pid)
    return out


def on_our_bus(pid: int, bus: str) -> bool:
    try:
        environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    except OSError:
        return False
    return f"DBUS_SESSION_BUS_ADDRESS={bus}".encode() in environ


def own_pids() -> set[int]:
    uid = os.getuid()
    out = set()
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if entry.stat().st_uid == uid:
                    out.add(int(entry.name))
            except OSError:
                pass
    return out


def ancestors(pid: int) -> set[int]:
    out = set()
    while pid > 1:
        out.add(pid)
        try:
            pid = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            break
    return out


def total(processes: list[dict]) -> dict:
    return {key: sum(p[key] for p in processes) for key in ("pss_kib", "rss_kib", "anon_kib")}


class Screen:
    def __init__(self):
        self.root = Gdk.get_default_root_window()
        width, height = WINDOW
        self.lines = [(0, int(height * r), width, 1) for r in ROWS] + [(int(width * c), 0, 4, height) for c in COLUMNS]

    def sample(self) -> bytes:
        parts = []
        for x, y, w, h in self.lines:
            pixbuf = Gdk.pixbuf_get_from_window(self.root, x, y, w, h)
            parts.append(pixbuf.get_pixels() if pixbuf is not None else b"")
        return b"".join(parts)


def pixels(frame: bytes) -> list[bytes]:
    return [frame[i:i + 3] for i in range(0, len(frame) - 2, 3)]


def colours(frame: bytes) -> int:
    return len(set(pixels(frame)))


def differing_share(a: bytes, b: bytes) -> float:
    if len(a) != len(b):
        return 1.0
    pa, pb = pixels(a), pixels(b)
    return sum(1 for x, y in zip(pa, pb) if x != y) / max(1, len(pa))


def slow_notification_server(delay_ms: int) -> Gio.DBusConnection:
    """Owns org.freedesktop.Notifications on this bus and answers
    GetServerInformation after `delay_ms`, as a hung or busy server would.
    Runs in a child process so that its wait blocks nobody else."""
    script = f"""
import time
from gi.repository import Gio, GLib
XML = '''<node><interface name="org.freedesktop.Notifications">
<method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
<arg type="s" direction="out"/><arg type="s" direction="out"/></method>
<method name="GetCapabilities"><arg type="as" direction="out"/></method></interface></node>'''
def call(conn, sender, path, iface, method, params, invocation):
    if method == 'GetServerInformation':
        print('call', time.monotonic(), flush=True)
        def answer():
            invocation.return_value(GLib.Variant('(ssss)', ('bench', 'norvale', '1', '1.2')))
            return False
        GLib.timeout_add({delay_ms}, answer)
    else:
        invocation.return_value(GLib.Variant('(as)', (['body', 'actions'],)))
def acquired(conn, name):
    print('ready', flush=True)
def bus_acquired(conn, name):
    conn.register_object('/org/freedesktop/Notifications', Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call)
Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.Notifications', Gio.BusNameOwnerFlags.NONE, bus_acquired, acquired, None)
GLib.MainLoop().run()
"""
    server = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    if server.stdout.readline().strip() != "ready":
        raise RuntimeError("the stand-in notification server did not start")
    # When each call arrived (the monotonic clock is the same in every process).
    server.calls = []

    def read():
        for line in server.stdout:
            if line.startswith("call "):
                server.calls.append(float(line.split()[1]))

    threading.Thread(target=read, daemon=True).start()
    return server


def store_in_keyring(record: str):
    gi.require_version("Secret", "1")
    from gi.repository import Secret
    schema = Secret.Schema.new("com.norvale.desktop", Secret.SchemaFlags.NONE,
                               {"key": Secret.SchemaAttributeType.STRING})
    if not Secret.password_store_sync(schema, {"key": "norvale_auth"}, Secret.COLLECTION_DEFAULT, "norvale_auth",
                                      record, None):
        raise RuntimeError("the session could not be stored in the bench session's keyring")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--settle", type=float, default=30.0)
    parser.add_argument("--notifications", default="prompt", help="none, prompt or slow:MS")
    parser.add_argument("--session", help="a stored session record to start signed in with")
    parser.add_argument("--session-via", choices=("keyring", "env"), default="keyring")
    parser.add_argument("name")
    parser.add_argument("binary")
    parser.add_argument("args", nargs="*")
    opts = parser.parse_args()
    bus = os.environ["DBUS_SESSION_BUS_ADDRESS"]

    server = None
    if opts.notifications != "none":
        delay = int(opts.notifications.split(":", 1)[1]) if opts.notifications.startswith("slow:") else 0
        server = slow_notification_server(delay)

    screen = Screen()
    harness = ancestors(os.getpid())
    env = dict(os.environ)
    if opts.session and opts.session_via == "keyring":
        store_in_keyring(Path(opts.session).read_text())
    elif opts.session:
        env["BARE_SESSION_FILE"] = opts.session
    started = time.monotonic()
    app = subprocess.Popen([opts.binary, *opts.args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        blank = screen.sample()
        frames = []  # (seconds since launch, frame), each a change from the one before
        last = blank
        last_change = time.monotonic()
        while True:
            now = time.monotonic()
            frame = screen.sample()
            if frame != last:
                frames.append((now - started, frame))
                last, last_change = frame, now
            if frames and now - last_change > QUIET_SECONDS and colours(last) > 3:
                break
            if now - started > FRAME_TIMEOUT:
                raise RuntimeError(f"{opts.name}: the screen did not settle within {FRAME_TIMEOUT:.0f} s")
            if app.poll() is not None:
                raise RuntimeError(f"{opts.name} exited with {app.returncode} before its first screen settled")
            time.sleep(FRAME_INTERVAL)
        settled = last
        window_ms = frames[0][0] * 1000.0
        blank_window = frames[0][1]
        first_paint = next(t for t, f in frames if f != blank_window and colours(f) > 3)
        first_screen = next(t for t, f in frames if differing_share(f, settled) < SAME_SCREEN)

        remaining = opts.settle - (time.monotonic() - started)
        if remaining > 0:
            time.sleep(remaining)
        app_pids = tree(app.pid)
        exclude = harness | set(app_pids) | ({server.pid} if server else set())
        helper_pids = [p for p in own_pids() - exclude if on_our_bus(p, bus)]
        app_memory = [m for m in (memory_of(p, breakdown=True) for p in app_pids) if m]
        helper_memory = [m for m in map(memory_of, helper_pids) if m]
        print(json.dumps({
            "contender": opts.name,
            "signed_in": bool(opts.session),
            "notifications": opts.notifications,
            "window_ms": round(window_ms, 1),
            "first_paint_ms": round(first_paint * 1000.0, 1),
            "first_screen_ms": round(first_screen * 1000.0, 1),
            "frames": len(frames),
            # The shell's first question to the notification server; a web view asks none.
            "probe_ms": round((server.calls[0] - started) * 1000.0, 1) if server and server.calls else None,
            "settle_s": opts.settle,
            "app": total(app_memory),
            "helpers": total(helper_memory),
            "processes": app_memory + [{**m, "helper": True} for m in helper_memory],
        }), flush=True)
    finally:
        app.terminate()
        try:
            app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
        if server:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    GLib.set_prgname("norvale-bench-measure")
    main()
