"""Drives the real shell from tests: launches it, watches its X11 window and
talks to its tray over the session bus exactly as a desktop's tray host does
(org.kde.StatusNotifierItem and com.canonical.dbusmenu).

Runs inside scripts/headless-session.sh (Xvfb + private session bus)."""

from __future__ import annotations

import contextlib
import ctypes
import ctypes.util
import json
import os
import subprocess
import time
import urllib.error
import urllib.request
from pathlib import Path

from gi.repository import Gio, GLib

DESKTOP = Path(__file__).resolve().parent.parent
SHELL_BINARY = Path(os.environ.get("NORVALE_SHELL_BINARY", DESKTOP / "build" / "norvale_desktop"))
WATCHER_TEMPLATE = Path(__file__).resolve().parent / "sni_watcher_template.py"
ARTEFACTS_ROOT = Path(os.environ.get("NORVALE_E2E_ARTEFACTS", DESKTOP / "build" / "e2e-artefacts"))
# Workers that run side by side keep their logs apart (gw0, gw1, …).
ARTEFACTS = ARTEFACTS_ROOT / os.environ.get("PYTEST_XDIST_WORKER", "")
SYSTEM_PYTHON = "/usr/bin/python3"
SERVICE_SCRIPT = DESKTOP.parent / "service" / "scripts" / "start-test-server.mjs"
# The embedded UI's build settings name this address for its service. It is
# fixed, so scripts/headless-session.sh gives each session a loopback of its own.
API_ORIGIN = "http://127.0.0.1:8787"


def wait_for(predicate, timeout=15.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what} (last value {last!r})")


def across_page_load(predicate):
    """For waits that span a page load: a script call that meets the
    unloading page fails in WebDriver; it counts as "not yet"."""
    from selenium.common.exceptions import WebDriverException

    def attempt():
        try:
            return predicate()
        except WebDriverException:
            return None

    return attempt


def bus() -> Gio.DBusConnection:
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, iface, method, args=None, reply=None, timeout_ms=5000):
    return bus().call_sync(name, path, iface, method, args, reply, Gio.DBusCallFlags.NONE, timeout_ms, None)


def name_has_owner(name: str) -> bool:
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                GLib.Variant("(s)", (name,)))[0]


# --- the tray host side ---------------------------------------------------


class Watcher:
    """A StatusNotifierWatcher on the private bus (python-dbusmock)."""

    def __init__(self):
        self.process = None

    def start(self):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, "-m", "dbusmock", "--session", "--template", str(WATCHER_TEMPLATE)],
            stdout=subprocess.DEVNULL, stderr=open(ARTEFACTS / "watcher.log", "ab"))
        wait_for(lambda: name_has_owner("org.kde.StatusNotifierWatcher"), what="the StatusNotifierWatcher")
        return self

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process = None
            wait_for(lambda: not name_has_owner("org.kde.StatusNotifierWatcher"), what="the watcher to leave")

    def registered_items(self) -> list[str]:
        value = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
                     "Get", GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")))
        return list(value[0])


class Tray:
    """The shell's StatusNotifierItem and its dbusmenu, seen from the host."""

    ITEM = "org.kde.StatusNotifierItem"

    def __init__(self, service: str):
        self.service = service

    def prop(self, name):
        return call(self.service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", (self.ITEM, name)))[0]

    def activate(self):  # a left click
        call(self.service, "/StatusNotifierItem", self.ITEM, "Activate", GLib.Variant("(ii)", (10, 10)))

    def secondary_activate(self):  # a middle click
        call(self.service, "/StatusNotifierItem", self.ITEM, "SecondaryActivate", GLib.Variant("(ii)", (10, 10)))

    def menu_items(self) -> list[tuple[int, str]]:
        menu_path = self.prop("Menu")
        _, layout = call(self.service, menu_path, "com.canonical.dbusmenu", "GetLayout",
                         GLib.Variant("(iias)", (0, -1, [])))
        _, _, children = layout
        return [(child[0], child[1].get("label", "")) for child in children]

    def click_menu(self, label: str):
        menu_path = self.prop("Menu")
        ids = [item_id for item_id, item_label in self.menu_items() if item_label == label]
        assert ids, f"no menu item {label!r} in {self.menu_items()}"
        call(self.service, menu_path, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), 0)))


# --- the window side ------------------------------------------------------


def visible_windows(title="Norvale") -> list[int]:
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True,
                         text=True)
    return [int(line) for line in out.stdout.split()]


def all_windows(title="Norvale") -> list[int]:
    out = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True)
    return [int(line) for line in out.stdout.split()]


def focused_window() -> int:
    out = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
    return int(out.stdout.strip() or 0)


def focus_root():
    """Moves the X input focus away from every application window."""
    root = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    root_id = root.split("Window id:")[1].split()[0]
    subprocess.run(["xdotool", "windowfocus", str(int(root_id, 16))], check=True)


def window_geometry(wid: int) -> tuple[int, int]:
    out = subprocess.run(["xdotool", "getwindowgeometry", str(wid)], capture_output=True, text=True).stdout
    size = out.split("Geometry:")[1].split()[0]
    w, h = size.split("x")
    return int(w), int(h)


def xprop(wid: int, *props: str) -> str:
    return subprocess.run(["xprop", "-id", str(wid), *props], capture_output=True, text=True).stdout


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(wid: int):
    """What a window manager's close button does: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    assert display, "cannot open the X display"
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = wid
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, wid, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def screenshot(name: str) -> Path:
    ARTEFACTS.mkdir(parents=True, exist_ok=True)
    path = ARTEFACTS / f"{name}.png"
    subprocess.run(["import", "-window", "root", str(path)], check=True, capture_output=True)
    return path


# --- the shell process ----------------------------------------------------


class Shell:
    def __init__(self, *args: str, env: dict | None = None, name: str = "shell"):
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        self.log = ARTEFACTS / f"{name}.log"
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.process = subprocess.Popen([str(SHELL_BINARY), *args], env=full_env, stdout=open(self.log, "ab"),
                                        stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.process.pid

    def alive(self) -> bool:
        return self.process.poll() is None

    def wait_exit(self, timeout=15.0) -> int:
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.alive():
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)

    def tray_service(self) -> str:
        return f"org.kde.StatusNotifierItem-{self.pid}-1"


def run_second_instance(*args: str, timeout=20.0) -> subprocess.CompletedProcess:
    return subprocess.run([str(SHELL_BINARY), *args], capture_output=True, text=True, timeout=timeout)


# --- page script in the real shell (WebKitWebDriver) -----------------------


class PageSession:
    """The shell started by WebKitWebDriver, which the shell allows only when
    NORVALE_ALLOW_AUTOMATION=1 is in its environment."""

    def __init__(self, *args: str, binary: Path = SHELL_BINARY):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        os.environ["NORVALE_ALLOW_AUTOMATION"] = "1"
        try:
            options = Options()
            options.binary_location = str(binary)
            for arg in args:
                options.add_argument(arg)
            options.set_capability("browserName", "Norvale")
            self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options,
                                              service_log_path=str(ARTEFACTS / "webdriver.log"))
        finally:
            del os.environ["NORVALE_ALLOW_AUTOMATION"]
        self.driver.set_script_timeout(20)

    def run(self, script: str, *args):
        return self.driver.execute_script(script, *args)

    def run_async(self, script: str, *args):
        """`script` gets `done` as its last argument and must call it once."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];\n" + script, *args)

    def invoke(self, cmd: str, args: dict | None = None):
        """A command through the page API: {'ok': value} or {'error': message}."""
        return self.run_async(
            "window.__NORVALE__.invoke(arguments[0], arguments[1])"
            ".then((value) => done({ ok: value === undefined ? null : value }),"
            "      (error) => done({ error: error instanceof Error ? error.message : String(error) }));",
            cmd, args if args is not None else {})

    def close(self):
        pids = {int(p) for wid in all_windows() for p in
                subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout.split()}
        try:
            self.driver.quit()
        finally:
            for pid in pids:
                try:
                    os.kill(pid, 15)
                except ProcessLookupError:
                    pass



@contextlib.contextmanager
def page_session(*args: str, binary: Path = SHELL_BINARY):
    """A PageSession for a block: closed however the block ends, and its
    shell gone before the next launch, which would otherwise be taken for a
    second instance."""
    session = PageSession(*args, binary=binary)
    try:
        yield session
    finally:
        session.close()
        wait_for(lambda: not all_windows(), what="the shell to end")

# --- the reference service on the embedded UI's address --------------------


def service_answers(origin: str = API_ORIGIN) -> bool:
    try:
        with urllib.request.urlopen(f"{origin}/api/app/init-config", timeout=2) as response:
            return response.status == 200
    except (urllib.error.URLError, OSError):
        return False


class ReferenceService:
    """A fresh reference service with the demo data where the embedded UI
    calls it. `control` opens its control lines (stdin, answered on stdout);
    `announces` are the NAME=value lines it prints once it listens."""

    def __init__(self, data_dir: Path, log: str, *, control: bool = False, env: dict | None = None,
                 announces: tuple[str, ...] = ("NORVALE_SERVICE_URL",)):
        # An earlier test's service may still be on its way out; a service
        # that is not this test's own is never used.
        wait_for(lambda: not service_answers(API_ORIGIN), timeout=180, interval=1,
                 what=f"{API_ORIGIN} to be free for this test's own service")
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        self.process = subprocess.Popen(
            ["node", str(SERVICE_SCRIPT), *(["--control"] if control else []), "--port", API_ORIGIN.rsplit(":", 1)[1],
             "--data", str(data_dir), "--seed", "demo"],
            stdin=subprocess.PIPE if control else subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=open(ARTEFACTS / log, "ab"), text=True, bufsize=1,
            env={**os.environ, "NORVALE_QUIET": "1", **(env or {})})
        lines = [self.process.stdout.readline().strip() for _ in announces]
        self.announced = dict(line.partition("=")[::2] for line in lines)
        if sorted(self.announced) != sorted(announces):
            self.stop()
            raise AssertionError(f"the reference service did not start on {API_ORIGIN} (see {ARTEFACTS / log}): "
                                 f"{lines!r}")

    def control(self, line: str) -> str:
        """Sends one control line and answers the service's answer line."""
        self.process.stdin.write(f"{line}\n")
        return self.process.stdout.readline()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=15)


DEMO = {"account": "demo@norvale.local", "password": "norvale-demo"}


def demo_session(origin: str = API_ORIGIN) -> str:
    """The demo user signed in: the session record the UI stores."""
    request = urllib.request.Request(f"{origin}/api/auth/login", data=json.dumps(DEMO).encode(),
                                     headers={"content-type": "application/json"}, method="POST")
    try:
        with urllib.request.urlopen(request, timeout=10) as response:
            data = json.load(response)["data"]
    except urllib.error.HTTPError as error:
        raise AssertionError(f"the service at {origin} refused the demo sign-in: {error.code} {error.read()[:200]!r}")
    user = data["user"]
    return json.dumps({"token": data["access_token"], "user": {
        "id": str(user.get("id") or user.get("_id")), "email": user["email"], "username": user["username"],
        "timeZone": user.get("timeZone", "Asia/Shanghai"), "locale": user.get("locale", "en")}})
