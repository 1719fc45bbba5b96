"""The monitor timeline inside the shell (WebKitGTK), for bench/monitor-timeline.mjs:
the same steps as its Chromium run, one freshly launched shell with fresh
profile folders per round, driven through WebKitWebDriver.

    timeline.py <shell-binary> <monitor-id> <session-json> <rounds>

prints one JSON line per round. WebKitGTK has no long-task timing, so main
thread stalls are read with a frame-gap probe: every requestAnimationFrame
gap over 50 ms, with the phase it fell in. The probe is put on the page as
soon as its document answers after the navigation, so the very start of
the first load may escape it (the line says from when it ran).

The page's own performance measures (performance.measure, whatever names
the UI sets) are read back too, each with the phase it started in, so that
a load or a switch can be broken down in WebKitGTK as in Chromium.

Runs inside scripts/headless-session.sh; the embedded UI calls the service
on its built-in address, where the caller has started one."""

import json
import os
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.webkitgtk.options import Options

PROBE = """
if (!window.__gaps) {
  window.__gaps = [];
  window.__probeFrom = performance.now();
  let last = performance.now();
  const tick = (now) => {
    if (now - last > 50) window.__gaps.push({ start: last, duration: now - last });
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}
return window.__probeFrom;
"""

# Frame by frame until `count` elements match; answers the page time of that frame.
DRAWN_AT = """
const [selector, count, done] = arguments;
const started = performance.now();
const check = () => {
  if (document.querySelectorAll(selector).length >= count) done(performance.now());
  else if (performance.now() - started > 30000) done(null);
  else requestAnimationFrame(check);
};
check();
"""

CLICK_OVERVIEW_LINK = """
const link = [...document.querySelectorAll('nav a')].find((a) => /\\/developments$/.test(a.getAttribute('href') ?? ''));
if (!link) throw new Error('no link to the Developments tab on the overview');
const at = performance.now();
link.click();
return at;
"""

CLICK_TAB = """
const name = arguments[0];
const button = [...document.querySelectorAll('[role="group"] button')].find((b) => b.textContent?.trim() === name);
if (!button) throw new Error(`no tab "${name}" in the tab frame`);
const at = performance.now();
button.click();
return at;
"""

CLICK_BACK = """
const link = [...document.querySelectorAll('a')].find((a) => /^\\/app\\/monitors\\?monitor=/.test(a.getAttribute('href') ?? ''));
if (!link) throw new Error('no back link on the Developments tab');
const at = performance.now();
link.click();
return at;
"""

# Shared with bench/monitor-timeline.mjs's Chromium run.
MEASURES = """
return performance.getEntriesByType('measure')
  .map((m) => ({ name: m.name, start: m.startTime, duration: m.duration }));
"""

OVERVIEW_ROWS = '[aria-labelledby="overview-developments"] [data-development-id]'
TAB_ROWS = '[data-testid="developments-scroll"] [data-development-id]'
GATE_ROWS = '[data-testid="decisions-scroll"] [data-testid="gate-decision"]'
EVIDENCE_ROWS = '[data-testid="evidence-scroll"] [data-testid="evidence-item"]'


def launch(binary: str) -> webdriver.Remote:
    profile = tempfile.mkdtemp(prefix="norvale-timeline-")
    for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.environ[var] = os.path.join(profile, var.lower())
        os.makedirs(os.environ[var])
    os.environ["NORVALE_ALLOW_AUTOMATION"] = "1"
    options = Options()
    options.binary_location = binary
    options.set_capability("browserName", "Norvale")
    driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options,
                                 service_log_path=os.devnull)
    driver.set_script_timeout(40)
    return driver


def until(predicate, what: str, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value is not None and value is not False:
                return value
        except WebDriverException:
            pass  # the document is being replaced
        time.sleep(0.005)
    raise RuntimeError(f"timed out waiting for {what}")


def one_round(driver, monitor_id: str, session: str) -> dict:
    until(lambda: driver.execute_script("return document.readyState === 'complete'"), "the first page")
    driver.execute_script(
        "localStorage.setItem('norvale_auth', arguments[0]); localStorage.setItem('norvale_web_locale', 'en');"
        "location.assign('/app/monitors?monitor=' + encodeURIComponent(arguments[1]));", session, monitor_id)
    probe_from = until(lambda: driver.execute_script(
        "return location.pathname === '/app/monitors' ? (function () {" + PROBE + "})() : null;"), "the monitor page")

    def drawn(selector, count):
        at = driver.execute_async_script(DRAWN_AT, selector, count)
        if at is None:
            raise RuntimeError(f"{count} x {selector} not drawn within 30 s")
        return at

    # Page time counts from the navigation's start.
    navigation = drawn(OVERVIEW_ROWS, 50)
    time.sleep(0.3)
    started = driver.execute_script(CLICK_OVERVIEW_LINK)
    tab = drawn('[data-testid="developments-scroll"]', 1) - started
    tab_list = drawn(TAB_ROWS, 30) - started
    time.sleep(0.3)
    gate_started = driver.execute_script(CLICK_TAB, "Gate")
    gate = drawn('[data-testid="decisions-scroll"]', 1) - gate_started
    gate_list = drawn(GATE_ROWS, 30) - gate_started
    time.sleep(0.3)
    evidence_started = driver.execute_script(CLICK_TAB, "Evidence")
    evidence = drawn('[data-testid="evidence-scroll"]', 1) - evidence_started
    evidence_list = drawn(EVIDENCE_ROWS, 30) - evidence_started
    time.sleep(0.3)
    back_started = driver.execute_script(CLICK_BACK)
    back = drawn(OVERVIEW_ROWS, 50) - back_started
    time.sleep(0.3)

    def phase(start):
        return ("load" if start < started else "tab" if start < gate_started else "gate" if start < evidence_started
                else "evidence" if start < back_started else "back")

    gaps = [{**g, "phase": phase(g["start"])} for g in driver.execute_script("return window.__gaps")]
    measures = [{**m, "phase": phase(m["start"])} for m in driver.execute_script(MEASURES)]
    return {"navigation": navigation, "tab": tab, "tab_list": tab_list, "gate": gate, "gate_list": gate_list,
            "evidence": evidence, "evidence_list": evidence_list, "back": back, "long_tasks": None,
            "frame_gaps": gaps, "measures": measures, "probe_from": probe_from}


def forget_saved_session():
    """The keyring outlives each round's profile: a session the shell saved
    in one round would start the next one signed in."""
    import gi
    gi.require_version("Secret", "1")
    from gi.repository import Secret
    schema = Secret.Schema.new("com.norvale.desktop", Secret.SchemaFlags.NONE,
                               {"key": Secret.SchemaAttributeType.STRING})
    Secret.password_clear_sync(schema, {"key": "norvale_auth"}, None)


def main():
    binary, monitor_id, session, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    for index in range(rounds):
        forget_saved_session()
        driver = launch(binary)
        try:
            print(json.dumps({"round": index + 1, **one_round(driver, monitor_id, session)}), flush=True)
        finally:
            try:
                driver.quit()
            except WebDriverException:
                pass


if __name__ == "__main__":
    main()
