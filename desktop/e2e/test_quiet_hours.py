"""Quiet hours as a user of the shell meets them: the shell starts inside a
quiet span kept in its store; an alert raised then reaches the page (its card,
the unread count on the tray) but posts no native notification and does not
flash the tray, while a monitor set to always alert comes through as usual.
When the span ends, one native notification sums up what was held back, and
its click opens the centre with only those alerts.

The span is set in whole minutes of the user's display time zone, to end one
to two minutes after the shell starts; the test waits for the summary to be
posted rather than for a fixed time."""

import datetime as dt
import json
import os
from pathlib import Path
from zoneinfo import ZoneInfo

import pytest

import shell_harness as h
# The notification server and the controlled service are test_alerts' fixtures, shared by importing them.
from test_alerts import flashing, notification_server, posted_titles, service, signed_in, tooltip  # noqa: F401


def raise_on(service, monitor: str) -> dict:
    """Items arrive at one monitor until it raises a notification; answers its record."""
    for _ in range(30):
        answer = service.control(f"tick {monitor}")
        assert answer.startswith("TICK "), answer
        ids = json.loads(answer[5:])["notificationIds"]
        if ids:
            return service.api("GET", f"/notifications/{ids[-1]}")
    pytest.fail(f"monitor {monitor} raised no notification after 30 arrivals")


@pytest.fixture
def quiet_span(fresh_profile, service):
    """Quiet hours in the shell's store before it starts: from a few minutes
    ago to a whole minute at least 80 s ahead, every day, with the first
    monitor set to always alert. Answers the span's end (aware) and that monitor."""
    user = json.loads(service.session)["user"]
    now = dt.datetime.now(ZoneInfo(user["timeZone"]))
    start = (now - dt.timedelta(minutes=5)).replace(second=0, microsecond=0)
    end = (now + dt.timedelta(seconds=80 + 59)).replace(second=0, microsecond=0)
    urgent = service.monitors[0]
    store = Path(os.environ["XDG_DATA_HOME"]) / "com.norvale.desktop" / "norvale-desktop.dat"
    store.parent.mkdir(parents=True, exist_ok=True)
    store.write_text(json.dumps({
        "autostart.enabled": False,
        "quietHours": {"enabled": True, "start": start.strftime("%H:%M"), "end": end.strftime("%H:%M"),
                       "days": [0, 1, 2, 3, 4, 5, 6]},
        "quietHours.alwaysAlert": {user["id"]: [urgent]},
    }))
    return end, urgent


@pytest.fixture
def page_in_quiet_span(quiet_span):
    """The shell started with the quiet span already under way."""
    session = h.PageSession()
    yield session
    session.close()


def card_shown(page, notification_id: str) -> bool:
    return page.run("return !!document.querySelector(`[role=status][data-notification-id='${arguments[0]}']`)",
                    notification_id)


def test_quiet_hours_hold_back_alerts_and_sum_them_up_when_the_span_ends(
        watcher, notification_server, service, quiet_span, page_in_quiet_span):
    page = page_in_quiet_span
    end, urgent = quiet_span
    assert len(service.monitors) >= 2, "the demo account has two monitors"
    quiet_monitor = next(m for m in service.monitors if m != urgent)
    wid, tray = signed_in(page, service)
    tray.click_menu("隐藏窗口")
    h.wait_for(lambda: not h.visible_windows(), what="the window to hide")

    # Inside the span: the card and the count, but nothing outside the window.
    held = raise_on(service, quiet_monitor)
    h.wait_for(lambda: card_shown(page, held["id"]), timeout=30, what="the card of the held alert")
    h.wait_for(lambda: tooltip(tray) == f"Norvale ({service.unread()} 条未读)", what="the tooltip with the new count")
    assert not flashing(tray), "the tray does not flash for a held alert"

    # A monitor set to always alert comes through; the held alert, handled
    # before it, has still posted nothing.
    through = raise_on(service, urgent)
    h.wait_for(lambda: through["title"] in posted_titles(notification_server), timeout=30,
               what="the native notification of the always-alert monitor")
    assert flashing(tray), "the tray flashes for the alert let through"
    assert held["title"] not in posted_titles(notification_server)
    summary_title = "1 alerts while quiet hours were on"
    assert summary_title not in posted_titles(notification_server)
    assert dt.datetime.now(end.tzinfo) < end, "the span was still on while the alerts arrived"
    h.screenshot("quiet-hours-held")

    # The span ends: one notification sums up what was held back.
    wait = (end - dt.datetime.now(end.tzinfo)).total_seconds() + 45
    h.wait_for(lambda: summary_title in posted_titles(notification_server), timeout=max(wait, 45),
               what="the summary notification at the end of the span")
    summary = next(args for args in notification_server.calls("Notify") if args[3] == summary_title)
    assert summary[4] == held["title"], "the summary names the newest held alert"
    assert posted_titles(notification_server).count(summary_title) == 1

    # Its click opens the centre with only the held alert.
    index = next(i for i, args in enumerate(notification_server.calls("Notify"), start=1)
                 if args[3] == summary_title)
    notification_server.click(index)
    h.wait_for(lambda: wid in h.visible_windows(), what="the window to show again")
    h.wait_for(lambda: page.run("return location.pathname + location.search")
               == f"/app/notifications?only={held['id']}", timeout=20, what="the centre filtered to the held alert")
    h.wait_for(lambda: page.run("return [...document.querySelectorAll('[data-testid=notification-row]')]"
                                ".map((row) => row.dataset.notificationId)") == [held["id"]],
               timeout=20, what="only the held alert listed")
    h.screenshot("quiet-hours-summary-opened")
