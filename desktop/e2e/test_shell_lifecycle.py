"""The real shell under Xvfb with a private session bus: window, close,
second launch, --autostart and the tray, driven through the tray's own D-Bus
protocol."""

import http.server
import os
import signal
import shutil
import subprocess
import threading
import time
from pathlib import Path

import pytest
from gi.repository import GLib

import shell_harness as h


def main_window(timeout=20.0) -> int:
    windows = h.wait_for(h.visible_windows, timeout=timeout, what='a visible window titled "Norvale"')
    assert len(windows) == 1, f"exactly one main window, saw {windows}"
    return windows[0]


def registered_tray(watcher, shell) -> h.Tray:
    h.wait_for(lambda: shell.tray_service() in watcher.registered_items(), what="the tray to register")
    return h.Tray(shell.tray_service())


def test_starts_with_the_embedded_ui_in_a_window_titled_norvale(page):
    wid = main_window()
    assert 'WM_NAME(STRING) = "Norvale"' in h.xprop(wid, "WM_NAME")
    assert h.window_geometry(wid) == (1280, 800)
    hints = h.xprop(wid, "WM_NORMAL_HINTS")
    assert "program specified minimum size: 960 by 640" in hints, hints

    h.wait_for(lambda: page.run("return document.readyState") == "complete", what="the document to load")
    # The document came from the app's scheme (the router may then move to a route).
    assert page.run("return performance.getEntriesByType('navigation')[0].name") == "norvale://localhost/index.html"
    assert page.run("return location.origin") == "norvale://localhost"
    assert page.run("return document.title") == "Norvale 溯衡"
    # The page's own bundle ran (a module script from the embedded table).
    assert page.run("return document.querySelectorAll('script[type=module]').length") >= 1
    h.wait_for(lambda: page.run("return document.getElementById('root').childElementCount") >= 1,
               what="the UI to render into #root")
    # Local storage persists under the app's origin.
    page.run("localStorage.setItem('e2e-probe', 'kept')")
    assert page.run("return localStorage.getItem('e2e-probe')") == "kept"
    h.screenshot("embedded-ui")


def test_every_route_loads_the_ui_document_and_assets_have_their_types(page):
    h.wait_for(lambda: page.run("return document.readyState") == "complete", what="the document to load")
    result = page.run_async(
        """
        Promise.all(['/app/notifications/123', '/site.webmanifest', '/no/such/file.js'].map((path) =>
          fetch(path).then(async (r) => [path, r.status, r.headers.get('content-type'), (await r.text()).slice(0, 15)])))
          .then(done, (e) => done(String(e)));
        """)
    by_path = {row[0]: row[1:] for row in result}
    assert by_path["/app/notifications/123"][0] == 200
    assert by_path["/app/notifications/123"][1].startswith("text/html")
    assert by_path["/app/notifications/123"][2].lower().startswith("<!doctype html")
    assert by_path["/site.webmanifest"][1].startswith("application/manifest+json")
    assert by_path["/no/such/file.js"][1].startswith("text/html"), "unknown paths fall back to /index.html"


def test_the_bridge_answers_only_the_app_origin(page):
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    # The native handler is out of the page's reach: only the top frame's
    # isolated relay may post to it.
    assert page.run("return typeof (window.webkit && window.webkit.messageHandlers"
                    " && window.webkit.messageHandlers.norvale)") == "undefined"
    answer = page.invoke("no_such_command", {})
    assert "error" in answer and "no_such_command" in answer["error"], answer

    # A foreign page in a subframe gets neither the API nor the handler.
    page.run_async(
        """
        const frame = document.createElement('iframe');
        frame.srcdoc = '<p>foreign</p>';
        frame.onload = () => done(true);
        document.body.appendChild(frame);
        """)
    assert page.run("return typeof document.querySelector('iframe').contentWindow.__NORVALE__") == "undefined"


class CountingServer:
    """A foreign web site on a free local port that counts every request it
    gets, by path. Its page pulls an image and a script of its own."""

    PAGE = b"<html><body><img src='/image.png'><script src='/script.js'></script>foreign</body></html>"

    def __init__(self):
        counts = self.counts = {}

        class Handler(http.server.BaseHTTPRequestHandler):
            def _answer(self):
                path = self.path.split("?")[0]
                counts[path] = counts.get(path, 0) + 1
                length = int(self.headers.get("content-length") or 0)
                if length:
                    self.rfile.read(length)
                self.send_response(200)
                self.send_header("content-type", "text/html")
                self.send_header("content-length", str(len(CountingServer.PAGE)))
                self.end_headers()
                self.wfile.write(CountingServer.PAGE)

            do_GET = do_POST = _answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


@pytest.fixture
def foreign_site():
    server = CountingServer()
    yield server
    server.close()


NAVIGATIONS = {
    "script": "location.href = arguments[0] + '/script-nav';",
    "assign": "location.assign(arguments[0] + '/assign-nav');",
    "form post": """
        const form = document.createElement('form');
        form.method = 'post'; form.action = arguments[0] + '/form-post';
        const field = document.createElement('input');
        field.name = 'once'; field.value = 'one-time-token';
        form.appendChild(field); document.body.appendChild(form); form.submit();""",
}


@pytest.mark.parametrize("how", NAVIGATIONS)
def test_a_foreign_document_never_loads_in_the_main_window(default_browser, foreign_site, page, how):
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    h.wait_for(lambda: page.run("return !!document.getElementById('root').firstChild"), what="the app to render")
    # The route the app shows and a mark of this very document must both survive.
    page.run("history.pushState({}, '', '/login?e2e=kept'); window.__e2eMark = 'same document';")
    before = page.run("return location.href")
    page.run(NAVIGATIONS[how], foreign_site.origin)
    path = {"script": "/script-nav", "assign": "/assign-nav", "form post": "/form-post"}[how]
    h.wait_for(lambda: default_browser.read_text().split() == [foreign_site.origin + path],
               what=f"the default browser to be asked for {path}")
    # Decided before any request: the foreign site heard nothing at all.
    assert foreign_site.counts == {}
    assert page.run("return window.__e2eMark") == "same document"
    assert page.run("return location.href") == before == "norvale://localhost/login?e2e=kept"
    # Handed out once: a later navigation's hand-over comes after it, with
    # no second copy of the first in between.
    page.run("location.href = arguments[0] + '/later';", foreign_site.origin)
    h.wait_for(lambda: len(default_browser.read_text().split()) >= 2, what="the later hand-over")
    assert default_browser.read_text().split() == [foreign_site.origin + path, foreign_site.origin + "/later"]
    assert foreign_site.counts == {}


def stored_filters() -> list[Path]:
    return sorted(p for p in Path(os.environ["XDG_CACHE_HOME"]).glob("*/content-filters/*") if p.is_file())


@pytest.mark.parametrize("store", ["kept", "damaged", "stale"])
def test_the_main_frame_guard_holds_when_started_from_its_stored_filter(default_browser, foreign_site, store):
    """The guard's compiled rule is kept in the profile's cache and loaded on
    later starts; whether loaded, or compiled again because the stored copy is
    damaged or belongs to other rules, it is in force before the first page."""
    with h.page_session() as first:
        h.wait_for(lambda: first.run("return !!document.getElementById('root').firstChild"), what="the app to render")
    kept = stored_filters()
    assert len(kept) == 1 and kept[0].stat().st_size > 0, f"one compiled filter in the cache, saw {kept}"
    if store == "damaged":
        kept[0].write_bytes(b"\0" * 16)
    elif store == "stale":
        # An older build's filter under its own name (earlier builds had no
        # hash in it): replaced, not trusted.
        kept[0].rename(kept[0].with_name(kept[0].name.rsplit("-", 1)[0]))

    with h.page_session() as page:
        # A foreign navigation from the very first script that can run.
        h.wait_for(lambda: page.run("return document.readyState") != "loading", what="the first document")
        page.run("location.href = arguments[0] + '/early';", foreign_site.origin)
        h.wait_for(lambda: default_browser.read_text().split() == [foreign_site.origin + "/early"],
                   what="the default browser to be asked for /early")
        assert foreign_site.counts == {}
        assert page.run("return location.origin") == "norvale://localhost"
    again = stored_filters()
    assert len(again) == 1, f"earlier filters are removed once the current one is stored, saw {again}"
    if store == "kept":
        assert again[0].stat().st_mtime_ns == kept[0].stat().st_mtime_ns, "a kept filter is loaded, not compiled again"
    else:
        assert again[0].name == kept[0].name and again[0].read_bytes()[:16] != b"\0" * 16


def test_a_foreign_subframe_still_loads(foreign_site, page):
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    page.run_async(
        """
        const frame = document.createElement('iframe');
        frame.src = arguments[0] + '/framed';
        frame.onload = () => done(true);
        document.body.appendChild(frame);
        """, foreign_site.origin)
    h.wait_for(lambda: foreign_site.counts.get("/framed") == 1, what="the framed page's request")
    assert page.run("return location.origin") == "norvale://localhost"


def test_closing_hides_the_window_and_the_process_lives(watcher, launch):
    shell = launch()
    wid = main_window()
    registered_tray(watcher, shell)
    h.request_close(wid)
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide")
    time.sleep(0.5)
    assert shell.alive()
    assert h.all_windows(), "the window is hidden, not destroyed"

    # "显示 Norvale" brings back the same window.
    h.Tray(shell.tray_service()).click_menu("显示 Norvale")
    assert main_window() == wid
    h.screenshot("shown-again")


def test_second_launch_hands_over_and_brings_the_window_back(watcher, launch):
    shell = launch()
    wid = main_window()
    h.request_close(wid)
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide")

    # A plain second start, as from the application list (an unknown option is refused
    # before any hand-over: test_command_line).
    second = h.run_second_instance()
    assert second.returncode == 0, second.stderr
    assert main_window() == wid, "the first instance's window came back, no second window"
    h.wait_for(lambda: h.focused_window() == wid, what="the window to take the focus")
    assert len(h.all_windows()) == len(set(h.all_windows()))
    assert shell.alive()


def test_autostart_starts_hidden_and_a_left_click_shows_and_focuses(watcher, launch):
    shell = launch("--autostart")
    # Sampled every 100 ms from the launch until well after the UI has
    # loaded: the window is never mapped, not even for a moment.
    seen = []
    samples = 0
    while samples < 30 or shell.tray_service() not in watcher.registered_items():
        seen += h.visible_windows()
        samples += 1
        assert samples < 300, "the tray never registered"
        time.sleep(0.1)
    assert seen == [], "only the tray icon is visible"
    assert shell.alive()
    tray = h.Tray(shell.tray_service())

    tray.activate()
    wid = main_window()
    h.wait_for(lambda: h.focused_window() == wid, what="the window to take the focus")

    # "隐藏窗口" hides it again; a middle click does nothing.
    tray.click_menu("隐藏窗口")
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide")
    tray.secondary_activate()
    time.sleep(0.5)
    assert h.visible_windows() == []


def test_tray_item_menu_and_quit_with_code_zero_while_hidden(watcher, launch):
    shell = launch("--autostart")
    tray = registered_tray(watcher, shell)

    assert tray.prop("IconName") == ""
    assert tray.prop("Title") == "Norvale"
    assert tray.prop("ItemIsMenu") is False
    pixmaps = tray.prop("IconPixmap")
    assert len(pixmaps) == 1
    width, height, argb = pixmaps[0]
    assert (width, height) == (32, 32) and len(argb) == 32 * 32 * 4
    assert bytes(argb[0:4]) == b"\x00\x00\x00\x00", "the rounded corner is transparent"
    assert argb[(16 * 32 + 3) * 4] == 255, "inside the mark is opaque (alpha first: ARGB)"
    title, icons, tip_title, tip_text = tray.prop("ToolTip")
    assert tip_title == "", "no tooltip before the first badge update"

    assert [label for _, label in tray.menu_items()] == ["显示 Norvale", "隐藏窗口", "退出"]

    tray.click_menu("退出")
    assert shell.wait_exit(timeout=15) == 0


def test_tray_registers_again_when_the_watcher_restarts(watcher, launch):
    shell = launch("--autostart")
    registered_tray(watcher, shell)
    watcher.stop()
    watcher.start()
    registered_tray(watcher, shell)
    assert shell.alive()


def mapped_top_level_windows() -> set[int]:
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    ids = [int(line.split()[0], 16) for line in tree.splitlines() if line.strip().startswith("0x")]
    return {wid for wid in ids
            if "IsViewable" in subprocess.run(["xwininfo", "-id", hex(wid)], capture_output=True, text=True).stdout}


def shown_menus(before: set[int]) -> list[int]:
    """New mapped windows of menu size: three items of text, one above the other."""
    return [wid for wid in mapped_top_level_windows() - before
            if (lambda size: size[1] >= 3 * 16 and size[0] >= 60)(h.window_geometry(wid))]


def test_a_host_that_asks_the_item_for_its_menu_gets_the_three_items(watcher, launch):
    shell = launch("--autostart")
    tray = registered_tray(watcher, shell)
    before = mapped_top_level_windows()
    h.call(shell.tray_service(), "/StatusNotifierItem", h.Tray.ITEM, "ContextMenu", GLib.Variant("(ii)", (40, 30)))
    menu = h.wait_for(lambda: shown_menus(before), what="the tray menu to show")
    assert len(menu) == 1
    h.screenshot("tray-context-menu")
    # Closed and asked again, the same menu shows again.
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    h.wait_for(lambda: not shown_menus(before), what="the menu to close")
    h.call(shell.tray_service(), "/StatusNotifierItem", h.Tray.ITEM, "ContextMenu", GLib.Variant("(ii)", (40, 30)))
    assert h.wait_for(lambda: shown_menus(before), what="the menu to show again") == menu
    assert [label for _, label in tray.menu_items()] == ["显示 Norvale", "隐藏窗口", "退出"]
    assert shell.alive()


def test_ctrl_w_hides_and_ctrl_q_quits_and_the_page_never_sees_them(page):
    wid = main_window()
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    # Modifier keys alone are ordinary keys; only the chords are the shell's.
    page.run("window.__keys = []; window.addEventListener('keydown', (e) => { if (e.key !== 'Control')"
             " window.__keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase()); }, true); return 1")
    subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], capture_output=True)
    h.wait_for(lambda: h.focused_window() == wid, what="the window to take the focus")
    subprocess.run(["xdotool", "key", "x"], check=True)
    h.wait_for(lambda: page.run("return window.__keys").count("x") == 1, what="an ordinary key to reach the page")

    subprocess.run(["xdotool", "key", "ctrl+w"], check=True)
    h.wait_for(lambda: not h.visible_windows(), what="Ctrl+W to hide the window")
    assert page.invoke("show_desktop_main_window") == {"ok": None}
    h.wait_for(lambda: h.focused_window() == wid, what="the window back with the focus")
    pid = int(subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)
    assert page.run("return window.__keys") == ["x"]

    subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
    h.wait_for(lambda: not Path(f"/proc/{pid}").exists() or "zombie" in Path(f"/proc/{pid}/status").read_text()
               .lower(), what="Ctrl+Q to end the shell")


def zombies_of(pid: int) -> list[str]:
    out = subprocess.run(["ps", "--ppid", str(pid), "-o", "stat=,comm="], capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line.strip().startswith("Z")]


def test_relaunch_runs_the_replaced_executable_and_leaves_no_zombie(fresh_profile):
    # An installed copy that an update will replace while it runs.
    installed = fresh_profile / "bin" / "norvale_desktop"
    installed.parent.mkdir()
    shutil.copy2(h.SHELL_BINARY, installed)
    page = h.PageSession(binary=installed)
    pid = None
    try:
        h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
        wid = h.wait_for(h.visible_windows, what="the window")[0]
        pid = int(subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)
        old_children = set(subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split())
        assert old_children, "the web engine's processes run"

        # The update: a new file at the same path (here one that says it ran).
        marker = fresh_profile / "new-version-ran"
        replacement = installed.with_name("norvale_desktop.new")
        replacement.write_text(f"#!/bin/sh\necho ran > '{marker}'\nexec '{h.SHELL_BINARY}' \"$@\"\n")
        replacement.chmod(0o755)
        os.replace(replacement, installed)

        page.run("setTimeout(() => window.__NORVALE__.invoke('plugin:process|relaunch', {}), 300); return 1")
        h.wait_for(marker.exists, timeout=30, what="the replaced executable to run")
        h.wait_for(h.visible_windows, timeout=30, what="the relaunched window")
        # Same process, running the new file's program, and the old web
        # processes are gone rather than left as zombies.
        assert Path(f"/proc/{pid}/comm").read_text().strip() != "exe"
        h.wait_for(lambda: set(subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                              text=True).stdout.split()) - old_children, what="new web processes")
        assert zombies_of(pid) == []
        assert not old_children & set(subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                                     text=True).stdout.split())
    finally:
        page.close()
        # The driver lost its browser at the relaunch, so closing the session may
        # leave the relaunched shell running; it would then take the next test's
        # launch as a second instance.
        if pid is not None and Path(f"/proc/{pid}").exists():
            os.kill(pid, signal.SIGKILL)
            h.wait_for(lambda: not Path(f"/proc/{pid}").exists()
                       or "zombie" in Path(f"/proc/{pid}/status").read_text().lower(), what="the relaunched shell to end")
