"""The real shell under Xvfb with a private session bus: window, close,
second launch, --autostart and the tray, driven through the tray's own D-Bus
protocol."""

import time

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

    # The main frame is not allowed to leave the app's origin.
    page.run("location.href = 'http://127.0.0.1:9/elsewhere'")
    time.sleep(1.5)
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

    second = h.run_second_instance("--some-argument")
    assert second.returncode == 0, second.stderr
    assert main_window() == wid, "the first instance's window came back, no second window"
    h.wait_for(lambda: h.focused_window() == wid, what="the window to take the focus")
    assert len(h.all_windows()) == len(set(h.all_windows()))
    assert shell.alive()


def test_autostart_starts_hidden_and_a_left_click_shows_and_focuses(watcher, launch):
    shell = launch("--autostart")
    tray = registered_tray(watcher, shell)
    time.sleep(1.0)
    assert h.visible_windows() == [], "only the tray icon is visible"
    assert shell.alive()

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
