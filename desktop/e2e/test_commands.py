"""The shell's command surface in the real shell: a page calls the commands
and plug-in operations through the bridge and the test checks the answers
and their effects on the desktop (tray over its own D-Bus protocol, the
clipboard, the save dialog, files, the Secret Service, notifications).
Runs under scripts/headless-session.sh like the other shell tests."""

import base64
import http.server
import json
import os
import struct
import subprocess
import threading
import time
import zlib
from pathlib import Path

import pytest
from gi.repository import GLib

import shell_harness as h

RED = (255, 239, 68, 68)  # ARGB of the unread dot


def png_bytes(width: int, height: int) -> bytes:
    """A real RGBA PNG of the given size (a diagonal gradient)."""
    rows = b"".join(b"\x00" + b"".join(bytes((x * 7 % 256, y * 5 % 256, 90, 255)) for x in range(width))
                    for y in range(height))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def data_url(payload: bytes, media="image/png") -> str:
    return f"data:{media};base64," + base64.b64encode(payload).decode()


def ready(page):
    h.wait_for(lambda: page.run("return document.readyState") == "complete", what="the document to load")
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")


def start_call(page, slot: str, cmd: str, args: dict):
    """Starts a command without waiting; its answer lands in window[slot]."""
    page.run(
        f"window['{slot}'] = undefined;"
        "window.__NORVALE__.invoke(arguments[0], arguments[1]).then("
        f"  (value) => {{ window['{slot}'] = {{ ok: value === undefined ? null : value }}; }},"
        f"  (error) => {{ window['{slot}'] = {{ error: error.message }}; }});",
        cmd, args)


def answer_of(page, slot: str):
    return page.run(f"return window['{slot}'] === undefined ? null : window['{slot}']")


def registered_tray(watcher) -> h.Tray:
    items = h.wait_for(watcher.registered_items, what="the shell's tray to register")
    return h.Tray(items[0].split("/")[0])


def icon(tray: h.Tray):
    """The largest IconPixmap as (width, height, ARGB bytes)."""
    pixmaps = tray.prop("IconPixmap")
    width, height, data = max(pixmaps, key=lambda p: p[0] * p[1])
    return width, height, bytes(data)


def pixel(image, x: int, y: int):
    width, _, data = image
    offset = (y * width + x) * 4
    return tuple(data[offset:offset + 4])


# --- device identity ------------------------------------------------------


def test_device_info_twice_gives_one_id_kept_in_the_config_folder(page):
    ready(page)
    # Several at once, as the page's start-up may do.
    for slot in ("d1", "d2", "d3"):
        start_call(page, slot, "get_desktop_device_info", {})
    answers = [h.wait_for(lambda s=slot: answer_of(page, s), what=f"{slot}") for slot in ("d1", "d2", "d3")]
    answers.append(page.invoke("get_desktop_device_info"))
    ids = {a["ok"]["deviceId"] for a in answers}
    assert len(ids) == 1, answers
    info = answers[0]["ok"]
    # The key order as the page sees it (WebDriver's own transport reorders).
    text = page.run_async("window.__NORVALE__.invoke('get_desktop_device_info', {}).then((v) => done(JSON.stringify(v)));")
    assert sorted(json.loads(text)) == sorted(["deviceId", "platform", "appVersion", "osVersion"])
    assert info["platform"] == "linux" and info["osVersion"] == "linux" and info["appVersion"] == "0.1.59"
    file = Path(os.environ["XDG_CONFIG_HOME"]) / "com.norvale.desktop" / "device-id.txt"
    assert file.read_text() == info["deviceId"]
    assert len(info["deviceId"]) == 36 and info["deviceId"] == info["deviceId"].lower()


# --- argument checks and the caller check ---------------------------------


def exactly(text: str):
    return lambda error: error == text


def starting(text: str):
    return lambda error: error.startswith(text)


REFUSED = [
    pytest.param("set_desktop_unread_badge", {"count": "3"}, exactly(
        "invalid args for command set_desktop_unread_badge: key count must be a 32-bit integer, got string"),
        id="badge-count-text"),
    pytest.param("set_desktop_unread_badge", {"count": 2.5}, exactly(
        "invalid args for command set_desktop_unread_badge: key count must be a 32-bit integer, got number 2.5"),
        id="badge-count-fraction"),
    pytest.param("flash_desktop_tray", {}, exactly(
        "invalid args for command flash_desktop_tray: key unreadCount is missing"), id="flash-no-count"),
    pytest.param("show_desktop_toast", {"title": "t", "notificationId": "n"}, exactly(
        "invalid args for command show_desktop_toast: key body is missing"), id="toast-no-body"),
    pytest.param("show_desktop_toast", {"title": "t", "body": "b", "notificationId": "n"}, exactly(
        "show_desktop_toast is only supported on Windows"), id="toast-windows-only"),
    pytest.param("no_such_command", {}, exactly('unknown command "no_such_command"'), id="unknown-command"),
    pytest.param("plugin:window|close", {}, exactly('unknown command "plugin:window|close"'), id="window-close"),
    pytest.param("plugin:window|set_theme", {"theme": "purple"}, starting(""), id="window-theme-unknown"),
    pytest.param("plugin:store|get", {"file": "../../escape.dat", "key": "k"}, exactly(
        'unknown store file "../../escape.dat"'), id="store-file-outside"),
    *[pytest.param("plugin:opener|open_url", {"url": url}, starting(f'refused to open "{url}"'), id=f"open-{name}")
      for name, url in [("file", "file:///etc/passwd"), ("script", "javascript:alert(1)"), ("relative", "/r/topic")]],
]


class TestRefusals:
    """Calls the shell refuses, each with its reason and nothing else."""

    @pytest.mark.parametrize("cmd,args,reason", REFUSED)
    def test_is_refused_with_its_reason(self, shared_page, cmd, args, reason):
        ready(shared_page)
        answer = shared_page.invoke(cmd, args)
        assert list(answer) == ["error"] and reason(answer["error"]), answer


class _ForeignSite(http.server.BaseHTTPRequestHandler):
    PAGE = b"""<!doctype html><script>
const seen = { api: typeof window.__NORVALE__,
               handler: typeof (window.webkit && window.webkit.messageHandlers
                                && window.webkit.messageHandlers.norvale) };
try { parent.__NORVALE__.invoke('get_desktop_device_info', {}); seen.parent = 'reached'; }
catch (e) { seen.parent = 'blocked'; }
parent.postMessage(seen, '*');
</script>"""

    def do_GET(self):  # noqa: N802 - the handler's name is fixed
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.end_headers()
        self.wfile.write(self.PAGE)

    def log_message(self, *args):
        pass


def test_a_page_of_another_origin_cannot_call(page):
    ready(page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _ForeignSite)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        seen = page.run_async(
            """
            window.addEventListener('message', (e) => done(e.data), { once: true });
            const frame = document.createElement('iframe');
            frame.src = arguments[0];
            document.body.appendChild(frame);
            """, f"http://127.0.0.1:{server.server_address[1]}/foreign.html")
    finally:
        server.shutdown()
    assert seen == {"api": "undefined", "handler": "undefined", "parent": "blocked"}
    # The app's own page still gets answers.
    assert page.invoke("plugin:window|is_visible") == {"ok": True}


# --- tray badge and flash, read over the tray's own protocol --------------


def test_badge_and_flash_drive_the_tray(watcher, page):
    ready(page)
    tray = registered_tray(watcher)
    for count, tip in [(0, "Norvale"), (1, "Norvale (1 条未读)"), (99, "Norvale (99 条未读)"),
                       (100, "Norvale (99+ 条未读)"), (250, "Norvale (99+ 条未读)"), (-3, "Norvale")]:
        assert page.invoke("set_desktop_unread_badge", {"count": count}) == {"ok": None}
        h.wait_for(lambda: tray.prop("ToolTip")[2] == tip, what=f"tooltip {tip!r}")
        image = icon(tray)
        assert image[0] == 32 and image[1] == 32, image[:2]
        dot = pixel(image, 24, 8) == RED
        assert dot == (count >= 1), (count, pixel(image, 24, 8))

    # A refused badge call changes nothing.
    assert "error" in page.invoke("set_desktop_unread_badge", {"count": "5"})
    assert tray.prop("ToolTip")[2] == "Norvale"

    start_call(page, "flash1", "flash_desktop_tray", {"unreadCount": 2})
    alphas = set()
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and len(alphas) < 2:
        alphas.add(pixel(icon(tray), 16, 16)[0])
        time.sleep(0.1)
    assert alphas == {255, 46}, alphas  # the plain and the 18 % frame
    # A second flash while one runs answers at once; the first waits.
    assert page.invoke("flash_desktop_tray", {"unreadCount": 2}) == {"ok": None}
    assert answer_of(page, "flash1") is None
    assert page.invoke("clear_desktop_user_attention") == {"ok": None}
    assert h.wait_for(lambda: answer_of(page, "flash1"), timeout=3, what="the flash to end") == {"ok": None}
    # The flash left a frame without the dot; the next badge update restores it.
    assert page.invoke("set_desktop_unread_badge", {"count": 4}) == {"ok": None}
    h.wait_for(lambda: pixel(icon(tray), 24, 8) == RED, what="the dot to come back")


def test_attention_and_window_operations(page):
    ready(page)
    wid = h.wait_for(h.visible_windows, what="the window")[0]
    assert page.invoke("request_desktop_user_attention") == {"ok": None}
    h.wait_for(lambda: "urgency hint bit is set" in h.xprop(wid, "WM_HINTS"), what="the urgency hint")
    assert page.invoke("clear_desktop_user_attention") == {"ok": None}
    h.wait_for(lambda: "urgency hint bit is set" not in h.xprop(wid, "WM_HINTS"), what="the urgency hint to go")

    assert page.invoke("plugin:window|hide") == {"ok": None}
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide")
    assert page.invoke("plugin:window|is_visible") == {"ok": False}
    assert page.invoke("show_desktop_main_window") == {"ok": None}
    h.wait_for(h.visible_windows, what="the window to come back")
    assert page.invoke("plugin:window|is_visible") == {"ok": True}
    # The window interface's own way back, as the bridge's fallback uses it.
    assert page.invoke("plugin:window|hide") == {"ok": None}
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide again")
    h.focus_root()
    for op in ("show", "unminimize", "set_focus"):
        assert page.invoke(f"plugin:window|{op}") == {"ok": None}, op
    h.wait_for(h.visible_windows, what="the window to come back through the window interface")
    h.wait_for(lambda: page.invoke("plugin:window|is_focused") == {"ok": True}, what="the window to have focus")
    # The UI puts its window into the light theme at start-up.
    assert page.invoke("plugin:window|theme") == {"ok": "light"}
    assert page.invoke("plugin:window|set_theme", {"theme": "dark"}) == {"ok": None}
    assert page.invoke("plugin:window|set_theme", {"theme": None}) == {"ok": None}


# --- share images ---------------------------------------------------------


def dialog_window(title: str) -> int:
    return h.wait_for(lambda: h.visible_windows(title), what=f"the dialog {title!r}")[0]


def xdotool(*args: str):
    subprocess.run(["xdotool", *args], check=True, capture_output=True)


def test_save_dialog_cancelled_answers_false_and_chosen_path_gets_the_bytes(page, tmp_path):
    ready(page)
    payload = png_bytes(40, 30)
    out = tmp_path / "out"
    out.mkdir()
    args = {"dataUrl": data_url(payload), "defaultName": "norvale-share.png", "title": "Save share card"}

    start_call(page, "save1", "save_share_png", args)
    wid = dialog_window("Save share card")
    # The page stays responsive while the dialog is open.
    assert page.invoke("plugin:window|is_visible") == {"ok": True}
    xdotool("windowfocus", "--sync", str(wid))
    xdotool("key", "--clearmodifiers", "Escape")
    assert h.wait_for(lambda: answer_of(page, "save1"), what="the cancelled save") == {"ok": False}
    assert not list(out.iterdir())

    target = out / "card.png"
    start_call(page, "save2", "save_share_png", args)
    wid = dialog_window("Save share card")
    xdotool("windowfocus", "--sync", str(wid))
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", str(target))
    xdotool("key", "--clearmodifiers", "Return")
    assert h.wait_for(lambda: answer_of(page, "save2"), what="the save") == {"ok": True}
    assert target.read_bytes() == payload

    # Bad data fails before any dialog shows.
    bad = dict(args, dataUrl="data:image/png;base64,iVBORw0KGgo")
    assert page.invoke("save_share_png", bad) == {
        "error": 'decode png failed: invalid length 11: standard Base64 comes in groups of 4 symbols, padded with "="'}
    assert not h.visible_windows("Save share card")


CLIPBOARD_READER = """
import gi, sys
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk
image = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_image()
print('none' if image is None else f'{image.get_width()}x{image.get_height()}')
"""


def clipboard_image_size() -> str:
    return subprocess.run([h.SYSTEM_PYTHON, "-c", CLIPBOARD_READER], capture_output=True, text=True,
                          timeout=20).stdout.strip()


def test_copy_puts_an_image_of_the_cards_size_on_the_clipboard(page):
    ready(page)
    assert page.invoke("copy_share_png_to_clipboard", {"dataUrl": data_url(png_bytes(123, 45))}) == {"ok": None}
    assert clipboard_image_size() == "123x45"

    # Failures leave the clipboard as it was.
    failures = [
        ("data:image/png;base64", "invalid png data url"),
        ("data:image/png;base64, ", "invalid png data url"),
        ("data:image/png;base64,aGVs bG8=", "decode png failed: invalid byte 0x20 at offset 4"),
    ]
    for url, error in failures:
        assert page.invoke("copy_share_png_to_clipboard", {"dataUrl": url}) == {"error": error}
    not_an_image = page.invoke("copy_share_png_to_clipboard", {"dataUrl": data_url(b"hello", "image/jpeg")})
    assert not_an_image["error"].startswith("decode png failed: "), not_an_image
    # A tiny file that declares a gigantic picture is refused, not allocated.
    small = png_bytes(2, 2)
    giant = small[:16] + struct.pack(">II", 60000, 60000) + small[24:29]
    giant = giant[:29] + struct.pack(">I", zlib.crc32(giant[12:29]) & 0xFFFFFFFF) + small[33:]
    assert page.invoke("copy_share_png_to_clipboard", {"dataUrl": data_url(giant)}) == {
        "error": "decode png failed: image of 60000 x 60000 pixels exceeds the limit of 67108864 pixels"}
    assert clipboard_image_size() == "123x45"


# --- secure storage, store files, autostart -------------------------------


def test_secure_storage_round_trips_and_never_lands_in_a_file(page, fresh_profile):
    ready(page)
    secret = "session-token-" + os.urandom(6).hex()
    key = {"key": "norvale_auth"}
    assert page.invoke("plugin:secure_storage|get", key) == {"ok": None}
    assert page.invoke("plugin:secure_storage|set", dict(key, value=secret)) == {"ok": None}
    assert page.invoke("plugin:secure_storage|get", key) == {"ok": secret}
    assert page.invoke("plugin:secure_storage|set", dict(key, value=secret + "-2")) == {"ok": None}
    assert page.invoke("plugin:secure_storage|get", key) == {"ok": secret + "-2"}
    for path in fresh_profile.rglob("*"):
        if path.is_file():
            assert secret.encode() not in path.read_bytes(), path
    assert page.invoke("plugin:secure_storage|remove", key) == {"ok": None}
    assert page.invoke("plugin:secure_storage|get", key) == {"ok": None}
    assert page.invoke("plugin:secure_storage|remove", key) == {"ok": None}


def test_store_files_and_autostart(page):
    ready(page)
    data_dir = Path(os.environ["XDG_DATA_HOME"]) / "com.norvale.desktop"
    # The UI's start-up applies its autostart default (enable, then store
    # `autostart.enabled`); let it finish before turning the item off.
    h.wait_for(lambda: (data_dir / "norvale-desktop.dat").exists()
               and "autostart.enabled" in json.loads((data_dir / "norvale-desktop.dat").read_text()),
               what="the UI's autostart default")
    assert page.invoke("plugin:autostart|disable") == {"ok": None}
    desktop = {"file": "norvale-desktop.dat"}
    # A key of its own: the UI's start-up writes its settings to the same file.
    key = "e2e.commands.probe"
    assert page.invoke("plugin:store|get", dict(desktop, key=key)) == {"ok": None}
    assert page.invoke("plugin:store|set", dict(desktop, key=key, value={"a": [1, 2]})) == {"ok": None}
    # Written behind; on the disk once `save` has answered.
    assert page.invoke("plugin:store|save", desktop) == {"ok": None}
    assert json.loads((data_dir / "norvale-desktop.dat").read_text())[key] == {"a": [1, 2]}
    assert page.invoke("plugin:store|get", dict(desktop, key=key)) == {"ok": {"a": [1, 2]}}
    assert page.invoke("plugin:store|delete", dict(desktop, key=key)) == {"ok": True}
    assert page.invoke("plugin:store|save", desktop) == {"ok": None}
    assert key not in json.loads((data_dir / "norvale-desktop.dat").read_text())
    assert [p.name for p in data_dir.iterdir() if p.name.startswith(".")] == [], "no temporary files left"

    entry = Path(os.environ["XDG_CONFIG_HOME"]) / "autostart" / "com.norvale.desktop.desktop"
    assert page.invoke("plugin:autostart|is_enabled") == {"ok": False}
    assert page.invoke("plugin:autostart|enable") == {"ok": None}
    assert page.invoke("plugin:autostart|is_enabled") == {"ok": True}
    lines = entry.read_text().splitlines()
    assert f'Exec="{h.SHELL_BINARY.resolve()}" --autostart' in lines, lines
    assert page.invoke("plugin:autostart|disable") == {"ok": None}
    assert not entry.exists()
    assert page.invoke("plugin:autostart|is_enabled") == {"ok": False}


def ping(page, slot: str):
    """A bridge call that needs nothing but the shell's main loop; its answer
    lands in window[slot]. While something holds that loop it cannot answer,
    however long the test waits."""
    start_call(page, slot, "plugin:window|is_visible", {})


def shell_pid() -> int:
    wid = h.wait_for(h.all_windows, what="the window")[0]
    return int(subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)


class FsyncGate:
    """A disk that stalls on demand (fsync_gate.c preloaded into the shell):
    while held, the shell's store writes wait in fsync until released."""

    def __init__(self, folder: Path):
        self.library = folder / "fsync_gate.so"
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", str(self.library),
                        str(Path(__file__).resolve().parent / "fsync_gate.c")], check=True)
        self.gate = folder / "fsync-gate"
        self.reached = folder / "fsync-gate.reached"

    def env(self) -> dict:
        return {"LD_PRELOAD": str(self.library), "NORVALE_TEST_FSYNC_GATE": str(self.gate)}

    def hold(self):
        self.gate.touch()

    def release(self):
        self.gate.unlink(missing_ok=True)


@pytest.fixture
def fsync_gate(fresh_profile, monkeypatch):
    gate = FsyncGate(fresh_profile)
    # WebKitWebDriver hands its environment to the shell it starts.
    for name, value in gate.env().items():
        monkeypatch.setenv(name, value)
    yield gate
    gate.release()


def test_a_burst_of_store_writes_never_holds_the_main_loop_and_save_is_durable(fsync_gate, page):
    ready(page)
    data_dir = Path(os.environ["XDG_DATA_HOME"]) / "com.norvale.desktop"
    fsync_gate.hold()
    # As a dragged splitter sends them: one change after another, then save.
    page.run("""
        window.__burst = 'running';
        window.__saved = undefined;
        (async () => {
          for (let i = 0; i < 60; i += 1) {
            await window.__NORVALE__.invoke(
              'plugin:store|set', { file: 'norvale-desktop.dat', key: 'e2e.burst', value: { step: i } });
          }
          window.__burst = 'done';
          await window.__NORVALE__.invoke('plugin:store|save', { file: 'norvale-desktop.dat' });
          window.__saved = 'saved';
        })().catch((e) => { window.__burst = 'failed: ' + e.message; });
        return true;""")
    # The disk stalls in the middle of a write: the burst and a ping still
    # get their answers, and only `save` waits for the disk.
    h.wait_for(fsync_gate.reached.exists, what="a store write to reach the disk")
    h.wait_for(lambda: page.run("return window.__burst") != "running", what="the burst to be answered")
    assert page.run("return window.__burst") == "done"
    ping(page, "ping")
    assert h.wait_for(lambda: answer_of(page, "ping"), what="a ping while the disk stalls") == {"ok": True}
    assert page.run("return window.__saved") is None, "save answered before the file was on the disk"
    fsync_gate.release()
    h.wait_for(lambda: page.run("return window.__saved") == "saved", what="save once the disk is back")
    # Killed right after `save` answered: the file holds the last value.
    os.kill(shell_pid(), 9)
    assert json.loads((data_dir / "norvale-desktop.dat").read_text())["e2e.burst"] == {"step": 59}


def test_a_value_too_large_for_the_store_is_refused_and_the_store_survives_a_restart(fresh_profile):
    with h.page_session() as first:
        ready(first)
        refused = first.run_async(
            "window.__NORVALE__.invoke('plugin:store|set', { file: 'norvale-desktop.dat', key: 'e2e.big',"
            "  value: 'x'.repeat(17 * 1024 * 1024) }).then(() => done('stored'), (e) => done(e.message));")
        assert "refused" in refused and "over the limit" in refused, refused[:300]
        desktop = {"file": "norvale-desktop.dat"}
        assert first.invoke("plugin:store|set", dict(desktop, key="e2e.small", value=7)) == {"ok": None}
        assert first.invoke("plugin:store|save", desktop) == {"ok": None}
    with h.page_session() as again:
        ready(again)
        assert again.invoke("plugin:store|get", {"file": "norvale-desktop.dat", "key": "e2e.small"}) == {"ok": 7}
        assert again.invoke("plugin:store|get", {"file": "norvale-desktop.dat", "key": "e2e.big"}) == {"ok": None}


# --- notifications --------------------------------------------------------


NOTIFICATIONS = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
MOCK = (*NOTIFICATIONS, "org.freedesktop.DBus.Mock")
# A bare mock on the notification server's name, whose methods the test adds.
BARE_MOCK = (*NOTIFICATIONS, "org.freedesktop.Notifications")
ANSWERS_AT_ONCE = "ret = ('mock', 'test', '1.0', '1.2')"


class MockNotificationServer:
    """python-dbusmock as the notification server on the private bus."""

    def __init__(self, what: str, *args: str):
        self.process = subprocess.Popen([h.SYSTEM_PYTHON, "-m", "dbusmock", "--session", *args],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        h.wait_for(lambda: h.name_has_owner("org.freedesktop.Notifications"), what=what)

    def add_method(self, name: str, in_signature: str, out_signature: str, code: str):
        h.call(*MOCK, "AddMethod", GLib.Variant("(sssss)", ("", name, in_signature, out_signature, code)))

    def calls(self, method: str):
        found = h.call(*MOCK, "GetMethodCalls", GLib.Variant("(s)", (method,)))[0]
        return [args for _, args in found]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class NotificationServer(MockNotificationServer):
    """python-dbusmock's notification daemon."""

    def __init__(self):
        super().__init__("the notification server", "--template", "notification_daemon")

    def click(self, notification_id: int):
        h.call(*MOCK, "EmitSignal", GLib.Variant("(sssav)", (
            "org.freedesktop.Notifications", "ActionInvoked", "us",
            [GLib.Variant("u", notification_id), GLib.Variant("s", "default")])))


@pytest.fixture
def notification_server(fresh_profile):
    server = NotificationServer()
    yield server
    server.stop()


class SlowNotificationServer(MockNotificationServer):
    """A notification server that takes a delay (read from a file at each
    call) to answer GetServerInformation. The mock serves one call at a time,
    so later calls queue behind a slow one, as with a hung daemon."""

    def __init__(self, delay_file: Path, delay: float):
        self.delay_file = delay_file
        self.set_delay(delay)
        super().__init__("the slow notification server", *BARE_MOCK)
        self.add_method("GetServerInformation", "", "ssss",
                        f"import time; time.sleep(float(open({str(delay_file)!r}).read())); {ANSWERS_AT_ONCE}")

    def set_delay(self, seconds: float):
        self.delay_file.write_text(str(seconds))


class StallingNotificationServer(MockNotificationServer):
    """A notification server that answers its start-up question at once but
    holds every Notify for as long as the test holds it (the mock serves one
    call at a time, so later calls queue behind a held one)."""

    def __init__(self, gate: Path):
        self.gate = gate
        super().__init__("the stalling notification server", *BARE_MOCK)
        self.add_method("GetServerInformation", "", "ssss", ANSWERS_AT_ONCE)
        self.add_method("Notify", "susssasa{sv}i", "u",
                        f"import os, time\nwhile os.path.exists({str(gate)!r}): time.sleep(0.05)\nret = 1")

    def hold(self):
        self.gate.touch()

    def release(self):
        self.gate.unlink(missing_ok=True)

    def stop(self):
        # A held call keeps the mock from ending on its own.
        self.release()
        self.process.kill()
        self.process.wait(timeout=10)


@pytest.fixture
def stalling_notification_server(fresh_profile):
    server = StallingNotificationServer(fresh_profile / "notify-gate")
    yield server
    server.stop()


def test_a_stalled_notification_server_holds_up_no_other_call(stalling_notification_server, page):
    ready(page)
    assert page.run("return Notification.permission") == "granted"
    stalling_notification_server.hold()
    # The plug-in's posting waits for the server; nothing else does.
    start_call(page, "posted", "plugin:notification|notify", {"id": 1, "title": "Stalled", "body": "b"})
    ping(page, "ping1")
    assert h.wait_for(lambda: answer_of(page, "ping1"), what="a ping behind the stalled server") == {"ok": True}
    # The page's own API posts through the same server.
    page.run("new Notification('Stalled too', { body: 'web', tag: 'n-1' }); return true;")
    ping(page, "ping2")
    assert h.wait_for(lambda: answer_of(page, "ping2"), what="a ping after a web notification") == {"ok": True}
    assert answer_of(page, "posted") is None, "the posting is still waiting for the server"
    # Once the server answers, so does the posting, and both reached it.
    stalling_notification_server.release()
    assert h.wait_for(lambda: answer_of(page, "posted"), what="the posting's answer") == {"ok": None}
    h.wait_for(lambda: [args[3] for args in stalling_notification_server.calls("Notify")] == ["Stalled", "Stalled too"],
               what="both notifications at the server")


class RefusingNotificationServer(MockNotificationServer):
    """A notification server that is there (it answers the start-up
    question) but refuses every notification with a D-Bus error."""

    ERROR = "org.freedesktop.Notifications.Error.Refused"

    def __init__(self):
        super().__init__("the refusing notification server", *BARE_MOCK)
        self.add_method("GetServerInformation", "", "ssss", ANSWERS_AT_ONCE)
        self.add_method("Notify", "susssasa{sv}i", "u",
                        f"raise dbus.exceptions.DBusException('too many notifications', name={self.ERROR!r})")


@pytest.fixture
def refusing_notification_server(fresh_profile):
    server = RefusingNotificationServer()
    yield server
    server.stop()


def test_a_notification_the_server_refuses_is_a_failure_not_a_success(refusing_notification_server, page):
    ready(page)
    assert page.run("return Notification.permission") == "granted"
    # The plug-in's posting rejects with the server's own reason.
    answer = page.invoke("plugin:notification|notify", {"id": 5, "title": "Refused", "body": "b",
                                                        "extra": {"notificationId": "n-5"}, "autoCancel": True})
    assert answer == {"error": f"post notification failed: GDBus.Error:{RefusingNotificationServer.ERROR}: "
                               "too many notifications"}
    # The page's own notification object raises no events, so the shell
    # closes the engine's notification and puts the failure on record (its
    # standard error, which WebKitWebDriver writes to its log).
    log = h.ARTEFACTS / "webdriver.log"
    seen = log.read_text(errors="replace") if log.exists() else ""
    listen(page, "desktop-notification-failed", "failures")
    page.run("new Notification('Refused too', { body: 'web', tag: 'n-6' }); return true;")
    h.wait_for(lambda: log.read_text(errors="replace")[len(seen):].count(
        f"Norvale desktop: post notification failed: GDBus.Error:{RefusingNotificationServer.ERROR}: "
        "too many notifications") == 1, what="the failed web notification on record")
    # ...and the page hears it, with the text the command rejected with.
    assert h.wait_for(lambda: page.run("return window.failures"), what="the failure told to the page") == [
        {"notificationId": "n-6", "error": answer["error"]}]
    assert [args[3] for args in refusing_notification_server.calls("Notify")] == ["Refused", "Refused too"]


@pytest.fixture
def slow_notification_server(fresh_profile):
    # Slow from the start: the shell's question at start-up goes unanswered.
    server = SlowNotificationServer(fresh_profile / "notification-delay", delay=8)
    yield server
    server.stop()


@pytest.mark.parametrize("how", ["the tray's Show", "a second launch"])
def test_a_show_asked_under_autostart_before_the_window_exists_is_kept_for_it(slow_notification_server, watcher,
                                                                               launch, how):
    # The server takes 8 s to answer: start-up makes the window only once its
    # one-second question has run out, and the tray is there before it.
    shell = launch("--autostart")
    h.wait_for(lambda: shell.tray_service() in watcher.registered_items(), what="the tray to register")
    if how == "a second launch":
        second = h.run_second_instance()
        assert second.returncode == 0, second.stderr
    else:
        h.Tray(shell.tray_service()).click_menu("显示 Norvale")
    windows = h.wait_for(h.visible_windows, what='the window "Norvale" once it exists')
    assert len(windows) == 1
    h.wait_for(lambda: h.focused_window() == windows[0], what="the window to take the focus")
    assert shell.alive()


def request_permission_from_a_click(page):
    """`Notification.requestPermission()` from a real click on the page: the
    engine answers "denied" to a request made without a user gesture."""
    page.run("""
        window.asked = undefined;
        const button = document.createElement('button');
        button.id = 'ask-permission';
        button.textContent = 'Allow notifications';
        button.style = 'position:fixed;top:0;left:0;z-index:2147483647;width:240px;height:80px';
        button.onclick = () => Notification.requestPermission().then(
            (answer) => { window.asked = answer; }, (error) => { window.asked = 'error: ' + error; });
        document.body.appendChild(button);
        return true;""")
    page.driver.find_element("id", "ask-permission").click()
    return h.wait_for(lambda: page.run("return window.asked === undefined ? null : window.asked"), timeout=30,
                      what="the page's permission request to settle")


def listen(page, event: str, slot: str):
    page.run_async(
        f"window['{slot}'] = [];"
        f"window.__NORVALE__.listen(arguments[0], (p) => window['{slot}'].push(p)).then(() => done(true));", event)


def test_notifications_with_a_server(notification_server, page):
    ready(page)
    assert page.invoke("is_desktop_native_notification_available") == {"ok": True}
    assert page.invoke("get_desktop_notification_permission_state") == {"ok": "granted"}
    assert page.invoke("request_desktop_notification_permission") == {"ok": True}
    assert page.invoke("plugin:notification|is_permission_granted") == {"ok": True}

    # The plug-in's own posting, and its action event.
    listen(page, "plugin:notification://action", "actions")
    answer = page.invoke("plugin:notification|notify", {"id": 7, "title": "Plug-in", "body": "b",
                                                        "extra": {"notificationId": "n-7"}, "autoCancel": True})
    assert answer == {"ok": None}
    posted = h.wait_for(lambda: notification_server.calls("Notify"), what="the plug-in notification")
    app_name, _, _, summary, body = posted[-1][:5]
    assert (app_name, summary, body) == ("Norvale", "Plug-in", "b")
    notification_server.click(1)
    action = h.wait_for(lambda: page.run("return window.actions"), what="the action event")[0]
    assert action["id"] == 7 and action["extra"] == {"notificationId": "n-7"}


def test_the_pages_own_notifications_post_natively_and_report_a_click(notification_server, page):
    ready(page)
    # Known before the first load: a server answered at start-up.
    assert page.run("return Notification.permission") == "granted"
    assert request_permission_from_a_click(page) == "granted"

    listen(page, "desktop-notification-activated", "activations")
    page.run("window.clicked = 0;"
             "const n = new Notification('Web title', { body: 'web body', tag: 'n-42' });"
             "n.onclick = () => { window.clicked += 1; }; return true;")
    posted = h.wait_for(lambda: notification_server.calls("Notify"), what="the web notification")
    app_name, replaces, _, summary, body, actions, hints = posted[-1][:7]
    assert (app_name, replaces, summary, body) == ("Norvale", 0, "Web title", "web body")
    assert "default" in actions[::2] and hints["desktop-entry"] == "com.norvale.desktop"

    notification_server.click(1)
    activations = h.wait_for(lambda: page.run("return window.activations"), what="the activation event")
    assert activations == [{"notificationId": "n-42"}]
    # The page's notification object stays silent; the shell event is the one path.
    assert page.run("return window.clicked") == 0


def test_notifications_without_a_server(page):
    ready(page)
    assert page.invoke("is_desktop_native_notification_available") == {"ok": False}
    assert page.invoke("get_desktop_notification_permission_state") == {"ok": "default"}
    assert page.invoke("request_desktop_notification_permission") == {
        "error": "UNUserNotificationCenter unavailable in dev build; use WebView fallback"}
    assert page.invoke("plugin:notification|request_permission") == {"ok": "default"}
    # The page's own API: undecided ("default") like the state above; asking
    # finds nobody to show notifications and is refused.
    assert page.run("return Notification.permission") == "default"
    assert request_permission_from_a_click(page) == "denied"
    assert page.run("return Notification.permission") == "denied"


def test_a_server_that_does_not_answer_leaves_the_permission_undecided(slow_notification_server, page):
    # The start-up question went unanswered, so the page's permission is
    # neither granted nor denied.
    ready(page)
    assert page.run("return Notification.permission") == "default"
    # Queued behind the start-up question, this one runs out of time too.
    assert page.invoke("get_desktop_notification_permission_state") == {"ok": "unsupported"}
    # Once the server is back, asking from a click waits for it and grants.
    slow_notification_server.set_delay(0)
    assert request_permission_from_a_click(page) == "granted"
    assert page.run("return Notification.permission") == "granted"


# --- the URL opener's way out, and process control -------------------------


def test_opener_hands_allowed_urls_to_the_default_handler(default_browser, page):
    ready(page)
    assert page.invoke("plugin:opener|open_url", {"url": "https://example.com/r/topic?lang=en"}) == {"ok": None}
    assert page.invoke("plugin:opener|open_url", {"url": "mailto:someone@example.com"}) == {"ok": None}
    assert "error" in page.invoke("plugin:opener|open_url", {"url": "file:///etc/passwd"})
    h.wait_for(lambda: len(default_browser.read_text().splitlines()) == 2, what="the handler to run twice")
    assert sorted(default_browser.read_text().splitlines()) == ["https://example.com/r/topic?lang=en",
                                                            "mailto:someone@example.com"]


def test_process_relaunch_starts_a_new_shell_in_the_same_process(page):
    ready(page)
    old_window = h.wait_for(h.visible_windows, what="the window")[0]
    pid = int(subprocess.run(["xdotool", "getwindowpid", str(old_window)], capture_output=True, text=True).stdout)
    page.run("setTimeout(() => window.__NORVALE__.invoke('plugin:process|relaunch', {}), 300); return 1")
    # The process replaces its image: the window goes, and a new one comes
    # back under the same pid (X may hand it the same window id), with a new
    # web process behind it.
    web_processes = set(subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split())
    h.wait_for(lambda: old_window not in h.all_windows(), what="the old window to go")
    new_windows = h.wait_for(h.visible_windows, timeout=30, what="the relaunched window")
    owner = subprocess.run(["xdotool", "getwindowpid", str(new_windows[0])], capture_output=True, text=True).stdout
    assert int(owner) == pid
    h.wait_for(lambda: set(subprocess.run(["pgrep", "-P", str(pid), "WebKitWebProces"], capture_output=True,
                                          text=True).stdout.split()) - web_processes, what="a new web process")
    assert "--autostart" not in Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")


def test_process_exit_ends_the_shell(page):
    ready(page)
    wid = h.wait_for(h.visible_windows, what="the window")[0]
    pid = int(subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)
    assert "error" in page.invoke("plugin:process|exit", {"code": "3"})
    assert Path(f"/proc/{pid}").exists()
    # Called a moment later, so that WebDriver's own call has its answer first.
    page.run("setTimeout(() => window.__NORVALE__.invoke('plugin:process|exit', { code: 0 }), 300); return 1")
    h.wait_for(lambda: not Path(f"/proc/{pid}").exists() or "zombie" in Path(f"/proc/{pid}/status").read_text()
               .lower(), what="the shell to end")
    h.wait_for(lambda: not h.all_windows(), what="its windows to go")
