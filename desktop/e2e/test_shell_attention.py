"""Attention, badge and flash as the user sees them: the urgency hint on the
window, the tray's tooltip and pixels over D-Bus, and focus ending both."""

import time

import shell_harness as h


def shell_tray(page) -> tuple[int, h.Tray]:
    wid = h.wait_for(h.visible_windows, what="the main window")[0]
    pid = int(h.subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)
    tray = h.Tray(f"org.kde.StatusNotifierItem-{pid}-1")
    h.wait_for(lambda: h.name_has_owner(tray.service), what="the tray item on the bus")
    return wid, tray


def urgent(wid: int) -> bool:
    return "urgency" in h.xprop(wid, "WM_HINTS").lower()


def pixel(tray: h.Tray, x: int, y: int) -> tuple[int, int, int, int]:
    width, _, argb = tray.prop("IconPixmap")[0]
    at = (y * width + x) * 4
    a, r, g, b = argb[at:at + 4]
    return r, g, b, a


def test_badge_sets_tooltip_and_dot_on_the_tray(page):
    _, tray = shell_tray(page)
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    for count, tooltip, dot in [(3, "Norvale (3 条未读)", True), (250, "Norvale (99+ 条未读)", True),
                                (0, "Norvale", False)]:
        assert page.invoke("set_desktop_unread_badge", {"count": count}) == {"ok": None}
        assert tray.prop("ToolTip")[2] == tooltip
        assert (pixel(tray, 24, 8) == (239, 68, 68, 255)) is dot, f"dot for count {count}"


def test_focus_clears_the_attention_request_and_ends_the_flash(page):
    wid, tray = shell_tray(page)
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    # The user turns to another window: the keyboard focus leaves ours.
    # (An unmapped X window carries no hints, so the window stays shown.)
    h.wait_for(lambda: h.focused_window() == wid, what="the window to have the focus first")
    h.focus_root()
    h.wait_for(lambda: h.focused_window() != wid, what="the focus to leave the window")

    assert page.invoke("request_desktop_user_attention") == {"ok": None}
    h.wait_for(lambda: urgent(wid), what="the urgency hint")

    page.run("window.__flash = 'running'; window.__NORVALE__.invoke('flash_desktop_tray', { unreadCount: 2 })"
             ".then(() => { window.__flash = 'ended'; }, (e) => { window.__flash = 'failed: ' + e.message; });")
    alphas = set()
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and len(alphas) < 2:
        alphas.add(pixel(tray, 16, 3)[3])
        time.sleep(0.1)
    assert alphas == {255, 46}, f"the icon alternates between full and 18 % opacity, saw alphas {alphas}"
    assert page.invoke("flash_desktop_tray", {"unreadCount": 2}) == {"ok": None}, "a second flash answers at once"
    assert page.run("return window.__flash") == "running"

    tray.activate()  # the user clicks the tray icon
    h.wait_for(lambda: h.focused_window() == wid, what="the window to take the focus")
    h.wait_for(lambda: not urgent(wid), what="the urgency hint to clear")
    h.wait_for(lambda: page.run("return window.__flash") == "ended", timeout=3, what="the flash to end")
    last = pixel(tray, 16, 3)[3]
    time.sleep(1.2)
    assert pixel(tray, 16, 3)[3] == last, "the last frame stays until the next badge update"
