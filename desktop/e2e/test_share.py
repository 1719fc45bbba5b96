"""Passing a monitor's findings on from inside the real shell: a development's
share card saved through the save dialog and copied to the clipboard at twice
its size, and the topic report opened in the default browser. Runs under
scripts/headless-session.sh like the other shell tests."""

import json
import struct
import urllib.request

import pytest

from selenium.webdriver.common.by import By

import shell_harness as h
from test_commands import clipboard_image_size, dialog_window, xdotool
from test_ui_bridge import (  # noqa: F401 - the fixture is used by name
    PUBLIC_SITE_ORIGIN, page_ready, reference_service)

MONITOR = "AI chip export controls"


@pytest.fixture
def forget_secure_copy(page):
    """The keyring outlives the test's profile; the next test signs in afresh."""
    yield
    page.invoke("plugin:secure_storage|remove", {"key": "norvale_auth"})


def monitor_id(origin: str, record: str) -> str:
    token = json.loads(record)["token"]
    request = urllib.request.Request(f"{origin}/api/monitors?recentHours=168",
                                     headers={"authorization": f"Bearer {token}"})
    with urllib.request.urlopen(request, timeout=10) as response:
        monitors = json.load(response)["data"]
    return next(m["id"] for m in monitors if m["title"] == MONITOR)


def signed_in_at(page, origin: str, path: str):
    page_ready(page)
    record = h.demo_session(origin)
    page.run("localStorage.setItem('norvale_auth', arguments[0]);"
             "localStorage.setItem('norvale_web_locale', 'en');"
             "location.assign(arguments[1]);", record, path.format(id=monitor_id(origin, record)))


def element(page, css: str, text: str | None = None):
    """The first visible element matching `css` (and holding exactly `text`), once there is one."""
    script = """
      const [css, text] = arguments;
      return [...document.querySelectorAll(css)].find((el) =>
        el.getClientRects().length > 0 && !el.disabled && (text === null || el.textContent.trim() === text)) || null;
    """
    return h.wait_for(h.across_page_load(lambda: page.run(script, css, text)), timeout=30,
                      what=f"{css} {text or ''}".strip())


def preview_card_size(page) -> tuple[int, int]:
    card = element(page, "[data-testid=share-preview] [data-share-card]")
    return tuple(page.run("return [arguments[0].offsetWidth, arguments[0].offsetHeight]", card))


def png_size(data: bytes) -> tuple[int, int]:
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", data[16:24])


def test_a_development_card_is_saved_and_copied_at_twice_its_size(page, reference_service,  # noqa: F811
                                                                 forget_secure_copy, tmp_path):
    signed_in_at(page, reference_service, "/app/monitors/{id}/developments")
    element(page, "[data-testid=developments-scroll] [data-development-id] button").click()
    element(page, "[role=dialog] button", "Share").click()
    width, height = preview_card_size(page)
    # The window is wide enough for the wide card.
    assert width == 520
    h.screenshot("share-preview-development")

    target = tmp_path / "card.png"
    element(page, "[data-testid=share-preview] button", "Save image").click()
    wid = dialog_window("Save image")
    xdotool("windowfocus", "--sync", str(wid))
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", str(target))
    xdotool("key", "--clearmodifiers", "Return")
    h.wait_for(lambda: target.exists() and target.stat().st_size > 0, timeout=20, what="the saved card")
    assert png_size(target.read_bytes()) == (width * 2, height * 2)
    h.wait_for(lambda: page.run("return !document.querySelector('[data-testid=share-preview]')"),
               what="the preview to close after the save")

    element(page, "[role=dialog] button", "Share").click()
    assert preview_card_size(page) == (width, height)
    element(page, "[data-testid=share-preview] button", "Copy image").click()
    h.wait_for(lambda: page.run("return !document.querySelector('[data-testid=share-preview]')"), timeout=20,
               what="the preview to close after the copy")
    assert clipboard_image_size() == f"{width * 2}x{height * 2}"


def test_a_cancelled_save_keeps_the_preview_open(page, reference_service, forget_secure_copy):  # noqa: F811
    signed_in_at(page, reference_service, "/app/monitors/{id}/developments")
    element(page, "[data-testid=developments-scroll] [data-development-id] button").click()
    element(page, "[role=dialog] button", "Share").click()
    element(page, "[data-testid=share-preview] button", "Save image").click()
    wid = dialog_window("Save image")
    xdotool("windowfocus", "--sync", str(wid))
    xdotool("key", "--clearmodifiers", "Escape")
    # Back to idle, still open, and no notice.
    element(page, "[data-testid=share-preview] button", "Save image")
    assert page.run("return document.body.innerText.includes('Could not save')") is False


def test_the_topic_report_opens_in_the_default_browser(default_browser, page, reference_service,  # noqa: F811
                                                       forget_secure_copy):
    signed_in_at(page, reference_service, "/app/monitors/{id}/developments")
    element(page, "header a[aria-label='Topic report · New']")
    before = page.run("return location.href")
    page.driver.find_element(By.CSS_SELECTOR, "header a[href*='/r/']").click()
    expected = f"{PUBLIC_SITE_ORIGIN}/r/ai-chip-export-controls/en"
    h.wait_for(lambda: default_browser.read_text().split() == [expected], what=f"the default browser to get {expected}")
    # The window stays where it was, and the report counts as seen.
    assert page.run("return location.href") == before
    element(page, "header a[aria-label='Topic report']")
