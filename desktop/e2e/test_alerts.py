"""Alerts as a user of the shell meets them: a notification raised by the
service reaches the page over the realtime channel and becomes a card, a
native notification (seen by the notification server stand-in), and, while
the window is hidden, the tray flash with the unread count; in front, no
attention is asked for. Clicking the native notification shows the window
on its detail."""

import json
import subprocess
import time
import urllib.request

import pytest

import shell_harness as h
from test_commands import NotificationServer
from test_shell_attention import pixel, shell_tray, urgent


class ControlledService(h.ReferenceService):
    """The reference service on the embedded UI's address, raising
    notifications when the test asks (the test server's control lines)."""

    def __init__(self, data_dir):
        super().__init__(data_dir, "alerts-service.log", control=True, env={"NORVALE_SIMULATOR_WAKE_RATIO": "1"})
        self.session = h.demo_session()
        self.token = json.loads(self.session)["token"]
        self.monitors = [m["id"] for m in self.api("GET", "/monitors?recentHours=168")]

    def api(self, method, path):
        request = urllib.request.Request(f"{h.API_ORIGIN}/api{path}", method=method,
                                         headers={"authorization": f"Bearer {self.token}"})
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.load(response)["data"]

    def raise_notification(self) -> dict:
        """Items arrive until one raises a notification; answers its record."""
        for _ in range(10):
            for monitor in self.monitors:
                answer = self.control(f"tick {monitor}")
                assert answer.startswith("TICK "), answer
                ids = json.loads(answer[5:])["notificationIds"]
                if ids:
                    return self.api("GET", f"/notifications/{ids[-1]}")
        pytest.fail("no notification raised after 10 rounds of arrivals")

    def unread(self) -> int:
        return self.api("GET", "/notifications/unread-count")["count"]


@pytest.fixture
def notification_server(fresh_profile):
    server = NotificationServer()
    yield server
    server.stop()


@pytest.fixture
def service(tmp_path):
    server = ControlledService(tmp_path / "service")
    yield server
    server.stop()


def tooltip(tray) -> str:
    return tray.prop("ToolTip")[2]


def posted_titles(server) -> list[str]:
    return [args[3] for args in server.calls("Notify")]


def flashing(tray) -> bool:
    alphas = set()
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and len(alphas) < 2:
        alphas.add(pixel(tray, 16, 3)[3])
        time.sleep(0.1)
    return alphas == {255, 46}


def signed_in(page, service) -> tuple[int, h.Tray]:
    """The demo user signed in on the home page, the window in front with
    the focus, and the tray carrying the service's unread count."""
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    page.run("localStorage.setItem('norvale_auth', arguments[0]);"
             "localStorage.setItem('norvale_web_locale', 'en');"
             "location.assign('/app/home');", service.session)
    h.wait_for(lambda: page.run("return !!document.querySelector('[data-testid=nav-rail]')"), timeout=30,
               what="the signed-in frame")
    wid, tray = shell_tray(page)
    h.wait_for(lambda: tooltip(tray) == f"Norvale ({service.unread()} 条未读)", timeout=20,
               what="the badge to carry the service's unread count")
    h.wait_for(lambda: h.focused_window() == wid, what="the window to have the focus")
    return wid, tray


def test_alerts_reach_the_desktop_in_front_and_behind(watcher, notification_server, service, page):
    wid, tray = signed_in(page, service)

    # The user hides the window to the tray; an alert arrives. (Behind
    # another window: the next test.)
    tray.click_menu("隐藏窗口")
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide")
    behind = service.raise_notification()
    h.wait_for(lambda: behind["title"] in posted_titles(notification_server), timeout=30,
               what="the native notification of the alert raised behind")
    # (An unmapped X window carries no hints, so the urgency request is not
    # visible here; the tray is.)
    assert flashing(tray), "the tray icon flashes"
    h.wait_for(lambda: tooltip(tray) == f"Norvale ({service.unread()} 条未读)", what="the tooltip with the new count")
    assert page.run("return !!document.querySelector(`[role=status][data-notification-id='${arguments[0]}']`)",
                    behind["id"])
    h.screenshot("alerts-behind")

    # The user clicks the notification: the window comes forward on its detail.
    notification_server.click(len(notification_server.calls("Notify")))
    h.wait_for(lambda: wid in h.visible_windows(), what="the window to show again")
    h.wait_for(lambda: h.focused_window() == wid, what="the window to take the focus")
    h.wait_for(lambda: page.run("return location.pathname + location.search")
               == f"/app/notifications?n={behind['id']}", timeout=20, what="the detail of the clicked alert")
    h.wait_for(lambda: not urgent(wid), what="the urgency hint to clear")
    assert not flashing(tray), "the flash ended with the focus"
    h.wait_for(lambda: service.api("GET", f"/notifications/{behind['id']}")["readAt"] is not None,
               what="the opened alert to be read on the service")

    # In front: a card and a native notification, but nobody's attention is asked for.
    front = service.raise_notification()
    h.wait_for(lambda: front["title"] in posted_titles(notification_server), timeout=30,
               what="the native notification of the alert raised in front")
    h.wait_for(lambda: page.run("return !!document.querySelector(`[role=status][data-notification-id='${arguments[0]}']`)",
                                front["id"]), what="the card of the alert raised in front")
    assert not urgent(wid)
    assert not flashing(tray)
    h.screenshot("alerts-front")


OTHER_APPLICATION = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="Other application")
window.set_default_size(1400, 900)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


class OtherApplication:
    """Another application's window that the user turns to. Without a window
    manager X does what one would: raises it over ours and gives it the
    input focus; ours stays mapped, so its hints can be read."""

    def __init__(self):
        self.process = subprocess.Popen([h.SYSTEM_PYTHON, "-c", OTHER_APPLICATION],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wid = h.wait_for(lambda: h.visible_windows("Other application"), what="the other application")[0]

    def turn_to(self):
        subprocess.run(["xdotool", "windowraise", str(self.wid)], check=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.wid)], check=True)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


@pytest.fixture
def other_application(fresh_profile):
    other = OtherApplication()
    yield other
    other.stop()


def test_an_alert_behind_another_window_asks_for_attention_until_the_window_is_focused(
        watcher, notification_server, service, other_application, page):
    wid, tray = signed_in(page, service)
    other_application.turn_to()
    h.wait_for(lambda: h.focused_window() == other_application.wid, what="the other window to take the focus")
    h.wait_for(lambda: page.invoke("plugin:window|is_focused") == {"ok": False}, what="the shell to see it is behind")
    assert wid in h.visible_windows()

    behind = service.raise_notification()
    h.wait_for(lambda: behind["title"] in posted_titles(notification_server), timeout=30,
               what="the native notification of the alert raised behind")
    h.wait_for(lambda: urgent(wid), what="the urgency hint on the window behind")
    assert flashing(tray), "the tray icon flashes"
    h.wait_for(lambda: tooltip(tray) == f"Norvale ({service.unread()} 条未读)", what="the tooltip with the new count")
    h.screenshot("alerts-behind-another-window")

    # The user turns back to our window.
    subprocess.run(["xdotool", "windowraise", str(wid)], check=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", str(wid)], check=True)
    h.wait_for(lambda: not urgent(wid), what="the urgency hint to clear with the focus")
    h.wait_for(lambda: not flashing(tray), what="the flash to end with the focus")
    assert page.invoke("plugin:window|is_focused") == {"ok": True}
