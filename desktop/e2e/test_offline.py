"""The last state, readable offline, in the real shell: what the screens
last read is kept on disk per account, a start without the service shows it
under the offline line, a save is refused at once while the service is away,
the shell recovers by itself when it answers again, and signing out leaves
no kept answer on disk."""

import json
import os
import urllib.request
from pathlib import Path

import shell_harness as h

LINE = "[data-testid=offline-line]"
ROWS = "[data-testid=developments-scroll] [data-development-id]"
REFUSED = "The service cannot be reached, so this change was not sent. Try again once the connection is back."


def api(token: str, path: str):
    request = urllib.request.Request(f"{h.API_ORIGIN}/api{path}", headers={"authorization": f"Bearer {token}"})
    with urllib.request.urlopen(request, timeout=10) as response:
        return json.load(response)["data"]


def text_of(page, selector: str) -> str:
    return page.run("const el = document.querySelector(arguments[0]); return el ? el.textContent : ''", selector)


def count(page, selector: str) -> int:
    return page.run("return document.querySelectorAll(arguments[0]).length", selector)


def go(page, path: str):
    page.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));", path)


def kept_files(marker: str) -> list[Path]:
    """Files of the shell's data folder that hold `marker`, as text of one or two bytes a character."""
    needles = (marker.encode(), marker.encode("utf-16-le"))
    found = []
    for path in Path(os.environ["XDG_DATA_HOME"]).rglob("*"):
        if path.is_file() and any(needle in path.read_bytes() for needle in needles):
            found.append(path)
    return found


def set_field(page, label: str, value: str):
    """Types into a React field as a user does (the value setter, then an input event)."""
    page.run("""
        const field = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0]);
        const input = document.getElementById(field.htmlFor);
        const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set;
        setter.call(input, arguments[1]);
        input.dispatchEvent(new Event('input', { bubbles: true }));""", label, value)


def field_value(page, label: str) -> str:
    return page.run("""
        const field = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0]);
        return document.getElementById(field.htmlFor).value;""", label)


def click_button(page, name: str):
    page.run("[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]).click()", name)


def alert_text(page) -> str:
    return text_of(page, "[role=alert]")


def test_a_start_without_the_service_shows_the_kept_state_and_recovers(fresh_profile, tmp_path):
    data = tmp_path / "service"
    service = h.ReferenceService(data, "offline-service.log")
    try:
        session = h.demo_session()
        token = json.loads(session)["token"]
        own = next(m for m in api(token, "/monitors?recentHours=2160") if not m.get("isOfficial"))
        marker = next(m["title"] for m in api(token, "/monitors?recentHours=24") if m["title"].isascii())

        # The user reads home and one monitor while the service answers.
        with h.page_session() as page:
            h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
            page.run("localStorage.setItem('norvale_auth', arguments[0]);"
                     "localStorage.setItem('norvale_web_locale', 'en');"
                     "location.assign('/app/home');", session)
            h.wait_for(lambda: marker in text_of(page, "main"), timeout=30, what="the home page with its monitors")
            go(page, f"/app/monitors/{own['id']}/developments")
            h.wait_for(lambda: count(page, ROWS) > 0, timeout=30, what="the monitor's developments")
            rows = count(page, ROWS)
            h.wait_for(lambda: kept_files(marker), timeout=20, what="the kept answers on disk")
    finally:
        service.stop()

    # The next start finds no service: the kept home and monitor under the offline line.
    with h.page_session() as page:
        h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
        page.run("location.assign('/app/home')")
        h.wait_for(lambda: count(page, LINE) == 1, timeout=30, what="the offline line")
        assert text_of(page, f"{LINE} p").startswith("Offline — showing what was last loaded at ")
        h.wait_for(lambda: marker in text_of(page, "main"), timeout=20, what="the kept home page")
        h.screenshot("offline-home")
        go(page, f"/app/monitors/{own['id']}/developments")
        h.wait_for(lambda: count(page, ROWS) == rows, timeout=20, what="the kept developments")
        assert count(page, LINE) == 1

        # The service comes back: the line goes by itself.
        service = h.ReferenceService(data, "offline-service.log")
        try:
            h.wait_for(lambda: count(page, LINE) == 0, timeout=40, what="the line to go by itself")

            # A settings form half written when the service goes: the save is refused, the text stays.
            go(page, f"/app/monitors/{own['id']}/settings")
            h.wait_for(lambda: text_of(page, "[data-testid=settings-status]") == "Saved", timeout=30,
                       what="the settings page")
        finally:
            service.stop()
        h.wait_for(lambda: count(page, LINE) == 1, timeout=30, what="the line once the service is gone")
        set_field(page, "Notes", "Only shipments, not announcements")
        click_button(page, "Save")
        h.wait_for(lambda: alert_text(page) == REFUSED, timeout=5, what="the save refused at once")
        assert field_value(page, "Notes") == "Only shipments, not announcements"
        h.screenshot("offline-save-refused")

        # Back again; then signing out leaves no kept answer on disk.
        service = h.ReferenceService(data, "offline-service.log")
        try:
            h.wait_for(lambda: count(page, LINE) == 0, timeout=40, what="the line to go by itself again")
            assert field_value(page, "Notes") == "Only shipments, not announcements"
            click_button(page, "Log out")
            h.wait_for(lambda: page.run("return !!document.querySelector('[role=alertdialog]')"), what="the confirmation")
            page.run("[...document.querySelectorAll('[role=alertdialog] button')]"
                     ".find((b) => b.textContent.trim() === 'Log out').click()")
            h.wait_for(lambda: page.run("return location.pathname") == "/login", what="the sign-in screen")
            h.wait_for(lambda: not kept_files(marker), timeout=20, what="the kept answers to leave the disk")
            assert page.run_async("indexedDB.databases().then((dbs) => done(dbs.map((db) => db.name)))") == []
        finally:
            service.stop()
