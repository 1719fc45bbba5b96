"""The UI's desktop bridge inside the real shell: what the page's own bridge
code gets from the shell, the session's secure copy, and links that leave the
window. Runs under scripts/headless-session.sh like the other shell tests."""

import base64
import json
import os
import subprocess
from pathlib import Path

import pytest

import shell_harness as h

# The embedded UI's build setting for the public web site.
PUBLIC_SITE_ORIGIN = "http://127.0.0.1:8787"

# Loads the bundle's own lazily loaded shell-side bridge module, exactly the
# module the application uses, and keeps it on the page for the test.
LOAD_BRIDGE = """
const main = document.querySelector('script[type=module]').src;
fetch(main)
  .then((r) => r.text())
  .then((text) => {
    const name = /shellBridge-[\\w-]+\\.js/.exec(text);
    if (!name) throw new Error('no shellBridge chunk named in ' + main);
    return import('/assets/' + name[0]);
  })
  .then((bridge) => { window.__e2eBridge = bridge; done(Object.keys(bridge).length); },
        (error) => done('failed: ' + error));
"""


def page_ready(page):
    h.wait_for(lambda: page.run("return document.readyState") == "complete", what="the document to load")
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")


def bridge(page, call: str, *args):
    """Calls an operation of the page's bridge module; answers {'ok': value} or {'error': message}."""
    return page.run_async(
        f"window.__e2eBridge.{call}(...arguments[0])"
        ".then((value) => done({ ok: value === undefined ? null : value }),"
        "      (error) => done({ error: String(error && error.message || error) }));",
        list(args))


def load_bridge(page):
    page_ready(page)
    loaded = page.run_async(LOAD_BRIDGE)
    assert isinstance(loaded, int) and loaded > 10, loaded


def registered_tray(watcher) -> h.Tray:
    items = h.wait_for(watcher.registered_items, what="the shell's tray to register")
    return h.Tray(items[0].split("/")[0])


def tooltip(tray: h.Tray) -> str:
    # (icon name, icon pixmaps, title, description)
    return tray.prop("ToolTip")[2]


def test_the_bridge_answers_inside_the_shell_device_info_and_badge(watcher, page, fresh_profile):
    load_bridge(page)
    assert page.run("return navigator.userAgent.toLowerCase().includes('linux')")

    info = bridge(page, "getDesktopDeviceInfo")["ok"]
    assert info["platform"] == "linux" and info["osVersion"] == "linux"
    assert info["appVersion"] == "0.1.59"
    stored = (Path(os.environ["XDG_CONFIG_HOME"]) / "com.norvale.desktop" / "device-id.txt").read_text().strip()
    assert info["deviceId"] == stored

    tray = registered_tray(watcher)
    # The page sends whole, non-negative counts: 3.7 is 3, -2 is 0.
    assert bridge(page, "setDesktopUnreadBadge", 3.7) == {"ok": True}
    h.wait_for(lambda: tooltip(tray) == "Norvale (3 条未读)", what="the tooltip with 3 unread")
    assert bridge(page, "setDesktopUnreadBadge", -2) == {"ok": True}
    h.wait_for(lambda: tooltip(tray) == "Norvale", what="the tooltip without a count")

    assert bridge(page, "isDesktopMainWindowVisible") == {"ok": True}
    assert bridge(page, "focusDesktopMainWindow") == {"ok": True}
    # A fresh profile: the start-up turned launch at log-in on and remembered it.
    autostart = Path(os.environ["XDG_CONFIG_HOME"]) / "autostart" / "com.norvale.desktop.desktop"
    h.wait_for(autostart.exists, what="the autostart entry written at start-up")
    assert bridge(page, "getDesktopAutostartPreference") == {"ok": True}
    h.screenshot("ui-bridge-badge")


def test_launch_at_log_in_is_on_for_a_fresh_profile_and_stays_off_once_turned_off(fresh_profile):
    autostart = Path(os.environ["XDG_CONFIG_HOME"]) / "autostart" / "com.norvale.desktop.desktop"
    store = Path(os.environ["XDG_DATA_HOME"]) / "com.norvale.desktop" / "norvale-desktop.dat"
    with h.page_session() as first:
        load_bridge(first)
        h.wait_for(autostart.exists, what="the autostart entry written at start-up")
        h.wait_for(lambda: store.exists() and json.loads(store.read_text()).get("autostart.enabled") is True,
                   what="the remembered preference")
        assert bridge(first, "setDesktopAutostartPreference", False) == {"ok": True}
        assert not autostart.exists()
        assert json.loads(store.read_text())["autostart.enabled"] is False

    # A login item that came back from elsewhere: the next start-up follows the stored wish and removes it.
    autostart.parent.mkdir(parents=True, exist_ok=True)
    autostart.write_text("[Desktop Entry]\nType=Application\nName=Norvale\nExec=/bin/true --autostart\n")
    with h.page_session() as again:
        page_ready(again)
        h.wait_for(lambda: not autostart.exists(), what="the start-up to turn the login item off")
        load_bridge(again)
        assert bridge(again, "getDesktopAutostartPreference") == {"ok": False}
        assert bridge(again, "isDesktopAutostartEnabled") == {"ok": False}


@pytest.fixture
def reference_service(tmp_path):
    """The service the embedded UI calls, with the demo account."""
    service = h.ReferenceService(tmp_path / "service", "service.log")
    yield h.API_ORIGIN
    service.stop()


def secure_copy(page):
    return page.invoke("plugin:secure_storage|get", {"key": "norvale_auth"}).get("ok")


def on_a_frame_screen(page) -> bool:
    return page.run("return location.pathname").startswith("/app/")


def test_a_signed_in_session_leaves_the_token_in_no_file_of_the_profile(page, reference_service, fresh_profile):
    page_ready(page)
    record = h.demo_session(reference_service)
    token = json.loads(record)["token"]
    # Signed in from the keyring alone, as every start inside the shell is.
    assert page.invoke("plugin:secure_storage|set", {"key": "norvale_auth", "value": record}) == {"ok": None}
    page.run("location.assign('/app/home');")
    h.wait_for(h.across_page_load(lambda: on_a_frame_screen(page)), timeout=20, what="a screen of the frame")
    # The frame talks to the service with the token, and writes no copy.
    h.wait_for(lambda: page.run("return document.querySelectorAll('a[href^=\"/app/\"]').length") > 0,
               what="the frame's navigation")
    assert page.run("return localStorage.getItem('norvale_auth')") is None
    h.screenshot("ui-bridge-session-restored")

    # The keyring outlives the test's profile; later tests start signed out.
    assert page.invoke("plugin:secure_storage|remove", {"key": "norvale_auth"}) == {"ok": None}
    # The web engine writes its storage to disk when the shell ends.
    pid = int(subprocess.run(["xdotool", "getwindowpid", str(h.all_windows()[0])], capture_output=True,
                             text=True).stdout)
    page.run("setTimeout(() => window.__NORVALE__.invoke('plugin:process|exit', { code: 0 }), 300); return 1")
    h.wait_for(lambda: not Path(f"/proc/{pid}").exists() or "zombie" in Path(f"/proc/{pid}/status").read_text()
               .lower(), what="the shell to end")
    encodings = {token.encode(), token.encode("utf-16-le"), base64.b64encode(token.encode()),
                 base64.urlsafe_b64encode(token.encode()), json.dumps(token).encode()}
    found = [str(path) for path in fresh_profile.rglob("*") if path.is_file()
             for blob in [path.read_bytes()] if any(enc in blob for enc in encodings)]
    assert found == [], f"the token rests in {found}"


def test_a_session_left_in_the_old_store_file_moves_into_the_secure_storage(reference_service, fresh_profile):
    record = h.demo_session(reference_service)
    data_dir = Path(os.environ["XDG_DATA_HOME"]) / "com.norvale.desktop"
    data_dir.mkdir(parents=True, exist_ok=True)
    legacy = data_dir / "norvale-auth.dat"
    legacy.write_text(json.dumps({"norvale_auth": record, "other": 1}))

    # The keyring outlives the test's profile, and every test starts by
    # clearing it (conftest); closing the session must never be skipped, or
    # the shell left running takes the next test's launch.
    with h.page_session() as page:
        page_ready(page)
        # Signed in at the first start: the restore found the value in the old file.
        h.wait_for(lambda: secure_copy(page) == record, timeout=20, what="the session from the old store file")
        page.run("location.assign('/app/home');")
        h.wait_for(h.across_page_load(lambda: on_a_frame_screen(page)), timeout=20, what="a screen of the frame")
        h.wait_for(lambda: "norvale_auth" not in json.loads(legacy.read_text()), what="the old file to let go of it")
        assert json.loads(legacy.read_text()) == {"other": 1}


def test_web_and_report_links_open_outside_the_window(default_browser, page):
    page_ready(page)
    h.wait_for(lambda: page.run("return !!document.getElementById('root').firstChild"), what="the app to render")
    page.run("""
      for (const [id, href] of [['e2e-report', '/r/e2e-report'], ['e2e-web', ' https://example.org/e2e ']]) {
        const a = document.createElement('a');
        a.id = id; a.href = href; a.textContent = id;
        a.style.cssText = 'position:fixed;top:' + (id === 'e2e-web' ? 40 : 10) + 'px;left:10px;z-index:99999';
        document.body.appendChild(a);
      }
    """)
    before = page.run("return location.href")
    from selenium.webdriver.common.by import By
    page.driver.find_element(By.ID, "e2e-report").click()
    page.driver.find_element(By.ID, "e2e-web").click()

    expected = [f"{PUBLIC_SITE_ORIGIN}/r/e2e-report", "https://example.org/e2e"]
    h.wait_for(lambda: sorted(default_browser.read_text().split()) == sorted(expected),
               what=f"the default browser to be asked for {expected}")
    # The window stays on the application page.
    assert page.run("return location.href") == before
