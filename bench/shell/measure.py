"""Cold start (launch to the UI's first paint) and memory (the app's
processes after the UI is idle) of one web-view application, launched by
WebKitWebDriver so that both contenders are started and read the same way.

    measure.py <browser-name> <binary> [args...]    prints one JSON line

<browser-name> is the name the application gives its automation session.

Cold start: from just before the WebDriver session (which launches the
binary) to the page's first contentful paint (performance.timeOrigin +
the paint entry), in milliseconds. Memory: the proportional set size (PSS,
so shared libraries are not counted twice) of the launched process and all
its descendants (the WebKit web and network processes), in KiB, after the
page has been idle for IDLE_SECONDS."""

import json
import os
import sys
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.webkitgtk.options import Options

IDLE_SECONDS = float(os.environ.get("BENCH_IDLE_SECONDS", "5"))


def children_of(pid: int) -> list[int]:
    out = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            out += [int(c) for c in (task / "children").read_text().split()]
        except OSError:
            pass
    return out


def tree(pid: int) -> list[int]:
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        todo += children_of(p)
    return pids


def pss_kib(pid: int) -> int:
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


def main():
    name, binary, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    options = Options()
    options.binary_location = binary
    for arg in args:
        options.add_argument(arg)
    options.set_capability("browserName", name)
    started = time.time() * 1000.0
    driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options,
                                 service_log_path=os.devnull)
    try:
        driver.set_script_timeout(30)
        paint = driver.execute_async_script(
            """
            const done = arguments[arguments.length - 1];
            const report = () => {
              const entry = performance.getEntriesByName('first-contentful-paint')[0]
                         || performance.getEntriesByType('paint')[0];
              if (entry) { done(performance.timeOrigin + entry.startTime); return true; }
              return false;
            };
            if (!report()) {
              new PerformanceObserver(() => report()).observe({ type: 'paint', buffered: true });
            }
            """)
        time.sleep(IDLE_SECONDS)
        driver_pid = driver.service.process.pid
        app_pids = [p for c in children_of(driver_pid) for p in tree(c)]
        memory = sum(pss_kib(p) for p in app_pids)
        print(json.dumps({"cold_start_ms": paint - started, "memory_kib": memory, "processes": len(app_pids)}))
    finally:
        try:
            driver.quit()
        except Exception:  # the app may already be gone; the numbers are taken
            pass


if __name__ == "__main__":
    main()
