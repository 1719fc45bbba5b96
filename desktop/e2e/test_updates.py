"""Updates as the user of an installed build meets them: build A installed
into a private prefix, build B (the same sources as another version) offered
by the reference service and its update host, signed with a key pair made
for this run. The dialog offers B, "Update" downloads, checks and swaps it
in, and the relaunched process runs B's program. Tampered packages, hostile
archives and broken manifests end in the dialog's failure line with A whole
and running; a forced update cannot be put off.

The two builds come from a tree of their own (desktop/build-update-e2e), a
test build: it takes the update endpoint from NORVALE_UPDATE_ENDPOINT and
plain http on loopback. Only its version and public key change between A and
B, so after the first run each build is one small file and a link."""

import base64
import hashlib
import http.server
import io
import json
import os
import shutil
import subprocess
import tarfile
import threading
from dataclasses import dataclass
from pathlib import Path

import pytest

import shell_harness as h

TREE = h.DESKTOP / "build-update-e2e"
VERSION_A = "0.9.0"
VERSION_B = "0.9.1"
APP_DIR = Path("lib") / "norvale-desktop"
EXECUTABLE = "norvale_desktop"
FAILED = "Update failed. Try again or open the download page."
DIALOG = "[data-testid=client-update-dialog]"


def run(*cmd, log):
    with open(log, "ab") as out:
        subprocess.run([str(part) for part in cmd], check=True, stdout=out, stderr=subprocess.STDOUT)


def make_key(folder: Path, name: str) -> tuple[Path, Path]:
    folder.mkdir(parents=True, exist_ok=True)
    public, secret = folder / f"{name}.pub", folder / f"{name}.key"
    subprocess.run(["minisign", "-G", "-W", "-f", "-p", public, "-s", secret], check=True, capture_output=True)
    return public, secret


def sign(secret: Path, data: bytes, folder: Path, comment: str) -> str:
    """The .minisig text of `data`, made by Debian's minisign."""
    package = folder / "to-sign"
    package.write_bytes(data)
    signature = folder / "to-sign.minisig"
    signature.unlink(missing_ok=True)
    subprocess.run(["minisign", "-S", "-s", secret, "-m", package, "-x", signature, "-t", comment], check=True,
                   capture_output=True)
    return signature.read_text()


@dataclass
class Builds:
    image_a: Path      # the installed layout of A, copied for each test
    archive_b: bytes   # B's update archive as `make package` makes it
    minisig_b: str
    executable_b: bytes
    secret: Path       # the test key the builds trust
    other_secret: Path  # a key they do not
    work: Path


@pytest.fixture(scope="session")
def builds(tmp_path_factory) -> Builds:
    work = tmp_path_factory.mktemp("update-builds")
    log = h.ARTEFACTS / "update-builds.log"
    h.ARTEFACTS.mkdir(parents=True, exist_ok=True)
    public, secret = make_key(work / "keys", "test")
    _, other_secret = make_key(work / "keys", "other")

    def build(version: str, prefix: Path):
        run("cmake", "-S", h.DESKTOP, "-B", TREE, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
            "-DNORVALE_DEV_BUILD=OFF", "-DNORVALE_TEST_BUILD=ON", f"-DNORVALE_VERSION={version}",
            f"-DNORVALE_UPDATE_PUBLIC_KEY_FILE={public}", log=log)
        run("cmake", "--build", TREE, "--target", EXECUTABLE, "-j", os.environ.get("JOBS", "2"), log=log)
        run("cmake", "--install", TREE, "--prefix", prefix, log=log)

    build(VERSION_A, work / "a")
    build(VERSION_B, work / "b")
    run(h.DESKTOP / "packaging" / "make-update-archive.sh", work / "b" / APP_DIR, VERSION_B, secret,
        work / "package", "http://127.0.0.1/app", log=log)
    name = f"norvale-desktop-{VERSION_B}-linux-x86_64.tar.gz"
    return Builds(image_a=work / "a", archive_b=(work / "package" / name).read_bytes(),
                  minisig_b=(work / "package" / f"{name}.minisig").read_text(),
                  executable_b=(work / "b" / APP_DIR / EXECUTABLE).read_bytes(), secret=secret,
                  other_secret=other_secret, work=work)


def tree_state(prefix: Path) -> dict[str, str]:
    """Every file and link under the prefix with its content's digest."""
    state = {}
    for path in sorted(prefix.rglob("*")):
        rel = str(path.relative_to(prefix))
        if path.is_symlink():
            state[rel] = "-> " + os.readlink(path)
        elif path.is_file():
            state[rel] = hashlib.sha256(path.read_bytes()).hexdigest()
        else:
            state[rel] = "dir"
    return state


def installed_state_of(state: dict[str, str]) -> dict[str, str]:
    """The tree without the updater's own work files beside the installed folder."""
    return {path: what for path, what in state.items() if not Path(path).name.startswith(".norvale-desktop.")}


def installed_state(prefix: Path) -> dict[str, str]:
    return installed_state_of(tree_state(prefix))


@pytest.fixture
def installed(builds, fresh_profile) -> Path:
    """A fresh install of A under a prefix of this test's own."""
    prefix = fresh_profile / "prefix"
    shutil.copytree(builds.image_a, prefix, symlinks=True)
    return prefix


class UpdateService(h.ReferenceService):
    """The reference service on the embedded UI's address, answering the
    client-update question from its settings, with its update host serving
    a folder the test fills."""

    def __init__(self, data_dir: Path, latest: str, minimum: str = ""):
        self.folder = data_dir / "updates"
        self.folder.mkdir(parents=True)
        super().__init__(
            data_dir / "service", "updates-service.log", announces=("NORVALE_SERVICE_URL", "NORVALE_UPDATE_ENDPOINT"),
            env={"NORVALE_UPDATE_HOST_DIR": str(self.folder), "NORVALE_UPDATE_HOST_PORT": "0",
                 "NORVALE_UPDATE_LATEST_VERSION": latest, "NORVALE_UPDATE_MINIMUM_VERSION": minimum,
                 "NORVALE_UPDATE_STORE_URL": "https://norvale.example/download"})
        self.endpoint = self.announced["NORVALE_UPDATE_ENDPOINT"]
        self.origin = self.endpoint.rsplit("/app/", 1)[0]
        self.session = h.demo_session()
        self.offered = 0

    def offer(self, archive: bytes, minisig: str, version: str = VERSION_B, manifest: str | None = None,
              url: str | None = None):
        """Puts a package on the update host under a name of its own and points the manifest at it
        (or at `url`)."""
        self.offered += 1
        name = f"norvale-desktop-{version}-{self.offered}.tar.gz"
        (self.folder / name).write_bytes(archive)
        if manifest is None:
            manifest = json.dumps({
                "version": version, "notes": "Signed for this test", "pub_date": "2026-01-01T00:00:00Z",
                "platforms": {"linux-x86_64": {"url": url or f"{self.origin}/app/{name}",
                                               "signature": base64.b64encode(minisig.encode()).decode()}}})
        (self.folder / "desktop-latest.json").write_text(manifest)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=15)


@pytest.fixture
def start_service(tmp_path):
    started = []

    def start(latest: str, minimum: str = "") -> UpdateService:
        service = UpdateService(tmp_path / f"run-{len(started)}", latest, minimum)
        started.append(service)
        return service

    yield start
    for service in started:
        service.stop()


def open_installed(prefix: Path, service: UpdateService, monkeypatch) -> h.PageSession:
    """A signed in, in English, from its installed path."""
    monkeypatch.setenv("NORVALE_UPDATE_ENDPOINT", service.endpoint)
    page = h.PageSession(binary=prefix / APP_DIR / EXECUTABLE)
    h.wait_for(lambda: page.run("return typeof window.__NORVALE__") == "object", what="the page API")
    page.run("localStorage.setItem('norvale_auth', arguments[0]);"
             "localStorage.setItem('norvale_web_locale', 'en');"
             "location.assign('/app/home');", service.session)
    h.wait_for(h.across_page_load(lambda: page.run("return !!document.querySelector('[data-testid=nav-rail]')")),
               timeout=30, what="the signed-in frame")
    # The failures the dialog logs carry the shell's reason; keep them for the assertions.
    page.run("window.__updateErrors = []; const log = console.error.bind(console);"
             "console.error = (...args) => { window.__updateErrors.push(args.map(String).join(' ')); log(...args); };"
             "return 1")
    return page


def shell_pid(page) -> int:
    wid = h.wait_for(h.visible_windows, what="the window")[0]
    return int(subprocess.run(["xdotool", "getwindowpid", str(wid)], capture_output=True, text=True).stdout)


def dialog_text(page) -> str:
    return page.run(f"return document.querySelector('{DIALOG}')?.innerText ?? ''")


def buttons(page) -> list[str]:
    return page.run(f"return [...document.querySelectorAll('{DIALOG} button')].map((b) => b.innerText.trim())")


def click_button(page, label: str):
    from selenium.webdriver.common.by import By
    page.driver.find_element(
        By.XPATH, f"//*[@data-testid='client-update-dialog']//button[normalize-space()='{label}']").click()


def failure_after(page, count: int) -> str:
    """Waits for the dialog's failure line after the `count`-th logged failure; answers that failure."""
    h.wait_for(lambda: len(page.run("return window.__updateErrors")) > count, timeout=60,
               what="the update to fail")
    h.wait_for(lambda: page.run(f"return document.querySelector('{DIALOG} [role=alert]')?.innerText") == FAILED,
               what="the failure line")
    return page.run("return window.__updateErrors")[count]


def siblings(prefix: Path) -> list[str]:
    return sorted(p.name for p in (prefix / "lib").iterdir())


def runs_b(pid: int, prefix: Path, builds: Builds) -> bool:
    """The process runs the file now installed, and that file is B's program."""
    exe = os.readlink(f"/proc/{pid}/exe")
    return exe == str(prefix / APP_DIR / EXECUTABLE) and Path(exe).read_bytes() == builds.executable_b


# --- the offered update, installed -----------------------------------------


class GatedDownload:
    """Serves one package, holding the second half back until the test has
    seen the dialog's progress: without it a local download is over before
    anything can be watched."""

    def __init__(self, body: bytes):
        self.release = threading.Event()
        gate = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("content-type", "application/gzip")
                self.send_header("content-length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                gate.release.wait(120)
                self.wfile.write(body[len(body) // 2:])

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/app/norvale-desktop-{VERSION_B}.tar.gz"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.release.set()
        self.server.shutdown()
        self.server.server_close()


def progress(page) -> list[str] | None:
    """The progress line and the bar's width while the dialog shows them."""
    return page.run(f"""const box = document.querySelector('{DIALOG} [data-testid=client-update-progress]');
        return box ? [box.querySelector('p').innerText, box.lastElementChild.firstElementChild.style.width] : null;""")


def test_a_soft_update_is_offered_downloaded_installed_and_b_runs_after_the_relaunch(
        builds, installed, start_service, monkeypatch):
    service = start_service(latest=VERSION_B)
    gate = GatedDownload(builds.archive_b)
    service.offer(builds.archive_b, builds.minisig_b, url=gate.url)
    page = open_installed(installed, service, monkeypatch)
    try:
        h.wait_for(lambda: "Update available" in dialog_text(page), timeout=30, what="the offer of B")
        assert f"Version {VERSION_B} is available." in dialog_text(page)
        assert buttons(page) == ["Later", "Update"]
        pid = shell_pid(page)
        before = tree_state(installed)
        wid = h.visible_windows()[0]
        click_button(page, "Update")

        # Half the package is in: the dialog counts it, and only Cancel is offered.
        h.wait_for(lambda: (progress(page) or ("",))[0] == "50%", timeout=60, what="the progress at 50 %")
        assert progress(page) == ["50%", "50%"]
        assert buttons(page) == ["Cancel"]
        h.screenshot("updates-progress")
        # The package comes in beside the installed folder; what is installed is untouched.
        assert installed_state(installed) == installed_state_of(before)
        gate.release.set()

        h.wait_for(lambda: wid not in h.all_windows(), timeout=120, what="A to end for the relaunch")
        h.wait_for(h.visible_windows, timeout=60, what="the relaunched window")
        h.wait_for(lambda: runs_b(pid, installed, builds), what="the same process to run B's program")
        after = tree_state(installed)
        assert after[str(APP_DIR / EXECUTABLE)] == hashlib.sha256(builds.executable_b).hexdigest()
        assert str(APP_DIR / ".norvale-install") in after
        assert after["bin/norvale-desktop"] == "-> ../lib/norvale-desktop/norvale_desktop"
        # Nothing of the download or the old tree is left beside the installed folder.
        assert siblings(installed) == ["norvale-desktop"]
        h.screenshot("updates-relaunched-b")
    finally:
        page.close()
        gate.close()
    h.wait_for(lambda: not h.all_windows(), what="B to end")

    # B, started again from its installed path, is B to the page and to the service: nothing to offer.
    again = open_installed(installed, service, monkeypatch)
    try:
        assert again.invoke("get_desktop_device_info")["ok"]["appVersion"] == VERSION_B
        assert again.run(f"return document.querySelector('{DIALOG}') === null")
    finally:
        again.close()


# --- what must be refused ----------------------------------------------------


def tar_bytes(entries) -> bytes:
    """A gzip'd tar of (name, kind, data-or-link-target) entries."""
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w:gz", compresslevel=1) as archive:
        for name, kind, value in entries:
            info = tarfile.TarInfo(name)
            if kind == "file":
                info.size, info.mode = len(value), 0o755
                archive.addfile(info, io.BytesIO(value))
            elif kind == "symlink":
                info.type, info.linkname = tarfile.SYMTYPE, value
                archive.addfile(info)
            else:
                info.type, info.mode = tarfile.DIRTYPE, 0o755
                archive.addfile(info)
    return out.getvalue()


def tampered_offers(builds: Builds, escape: Path):
    """(case, archive, minisig, manifest or None, expected reason); every
    hostile archive is validly signed, so only the unpacking can refuse it."""
    good, sig = builds.archive_b, builds.minisig_b
    flipped = bytearray(good)
    flipped[len(good) // 2] ^= 0x40
    comment = f"norvale-desktop {VERSION_B} linux-x86_64"
    program = b"#!/bin/sh\necho installed\n"
    signed = lambda entries: (tar_bytes(entries), sign(builds.secret, tar_bytes(entries), builds.work, comment))
    return [
        ("signed with another key", good, sign(builds.other_secret, good, builds.work, comment), None,
         "package was signed with another key"),
        ("truncated", good[: len(good) // 2], sig, None, "package signature does not match its data"),
        ("a flipped byte", bytes(flipped), sig, None, "package signature does not match its data"),
        ("altered trusted comment", good, sig.replace(comment, "norvale-desktop 9.9.9 linux-x86_64"), None,
         "trusted comment was altered"),
        ("an entry with ..", *signed([(EXECUTABLE, "file", program), (f"../{escape.name}", "file", b"x")]), None,
         "leaves the folder"),
        ("an absolute entry", *signed([(EXECUTABLE, "file", program), (str(escape), "file", b"x")]), None,
         "absolute"),
        ("a link leaving the folder", *signed([(EXECUTABLE, "file", program), ("out", "symlink", str(escape.parent)),
                                               (f"out/{escape.name}", "file", b"x")]), None,
         "points outside the folder"),
        ("a manifest that is not JSON", good, sig, "<html>not a manifest</html>",
         "update manifest is not a JSON object"),
        ("a manifest without this target", good, sig, json.dumps({
            "version": VERSION_B, "platforms": {"darwin-aarch64": {"url": "http://127.0.0.1/x", "signature": "eA=="}}}),
         "update manifest has no package for linux-x86_64"),
        ("a manifest naming a lower version", good, sig, json.dumps({
            "version": "0.1.0", "platforms": {"linux-x86_64": {"url": "http://127.0.0.1/x", "signature": "eA=="}}}),
         "updater check returned no package"),
    ]


def test_tampered_packages_and_hostile_archives_fail_and_leave_a_whole_and_running(
        builds, installed, start_service, monkeypatch, fresh_profile):
    service = start_service(latest=VERSION_B)
    escape = fresh_profile / "escaped-by-the-archive"
    offers = tampered_offers(builds, escape)
    service.offer(*offers[0][1:4])
    page = open_installed(installed, service, monkeypatch)
    try:
        h.wait_for(lambda: "Update available" in dialog_text(page), timeout=30, what="the offer of B")
        pid = shell_pid(page)
        before = tree_state(installed)
        for count, (case, archive, minisig, manifest, reason) in enumerate(offers):
            service.offer(archive, minisig, manifest=manifest)
            click_button(page, "Update")
            failure = failure_after(page, count)
            assert reason in failure, f"{case}: {failure}"
            assert tree_state(installed) == before, case
            assert siblings(installed) == ["norvale-desktop"], case
            assert not escape.exists(), case
            # Still A, in the same process, offering the retry and the download page.
            assert os.readlink(f"/proc/{pid}/exe") == str(installed / APP_DIR / EXECUTABLE), case
            assert buttons(page) == ["Open download page", "Update"], case
        assert page.invoke("get_desktop_device_info")["ok"]["appVersion"] == VERSION_A
        h.screenshot("updates-tampered-failed")
    finally:
        page.close()
    h.wait_for(lambda: not h.all_windows(), what="A to end")

    # A still starts from its installed path.
    again = open_installed(installed, service, monkeypatch)
    try:
        assert again.invoke("get_desktop_device_info")["ok"]["appVersion"] == VERSION_A
    finally:
        again.close()


def test_a_forced_update_cannot_be_put_off_and_ends_in_b(builds, installed, start_service, monkeypatch):
    service = start_service(latest=VERSION_B, minimum=VERSION_B)
    service.offer(builds.archive_b, builds.minisig_b)
    page = open_installed(installed, service, monkeypatch)
    try:
        h.wait_for(lambda: "Update required" in dialog_text(page), timeout=30, what="the forced update")
        assert f"Please update to {VERSION_B} to continue." in dialog_text(page)
        assert buttons(page) == ["Update"]
        # Neither the backdrop nor Escape closes it.
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        page.run(f"document.querySelector('{DIALOG} > div[aria-hidden]').click(); return 1")
        ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
        assert "Update required" in dialog_text(page)
        assert buttons(page) == ["Update"]

        pid = shell_pid(page)
        wid = h.visible_windows()[0]
        click_button(page, "Update")
        h.wait_for(lambda: wid not in h.all_windows(), timeout=120, what="A to end for the relaunch")
        h.wait_for(h.visible_windows, timeout=60, what="the relaunched window")
        h.wait_for(lambda: runs_b(pid, installed, builds), what="the same process to run B's program")
    finally:
        page.close()
