import os
import shutil
from pathlib import Path

import pytest

import shell_harness as h


def runs_tests_here(config) -> bool:
    """False in the controller of workers run side by side (`make e2e`): it only hands out
    the files, and each worker has a headless session of its own."""
    return hasattr(config, "workerinput") or not config.getoption("tx", None)


def pytest_configure(config):
    if not runs_tests_here(config):
        return
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise pytest.UsageError("run the shell's e2e tests inside scripts/headless-session.sh")
    if not h.SHELL_BINARY.exists():
        raise pytest.UsageError(f"no shell at {h.SHELL_BINARY}: run `make -C desktop build` first")


def pytest_collection_modifyitems(items):
    # The update tests build the shell twice, the longest file by far: first, so that
    # side by side the other files run beside it rather than it alone at the end.
    items.sort(key=lambda item: item.module.__name__ != "test_updates")


def forget_secure_session():
    """The keyring belongs to the whole headless session, not to a test's
    profile: a session saved by one test would sign the next one in."""
    import gi
    gi.require_version("Secret", "1")
    from gi.repository import Secret
    schema = Secret.Schema.new("com.norvale.desktop", Secret.SchemaFlags.NONE, {"key": Secret.SchemaAttributeType.STRING})
    Secret.password_clear_sync(schema, {"key": "norvale_auth"}, None)


def use_fresh_profile(root: Path, monkeypatch) -> Path:
    forget_secure_session()
    for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        path = root / var.lower()
        path.mkdir()
        monkeypatch.setenv(var, str(path))
    return root


@pytest.fixture
def fresh_profile(tmp_path, monkeypatch):
    """Each test starts from empty XDG folders and no saved session, so no state leaks between them."""
    return use_fresh_profile(tmp_path, monkeypatch)


@pytest.fixture
def watcher(fresh_profile):
    w = h.Watcher().start()
    yield w
    w.stop()


@pytest.fixture
def launch(fresh_profile, request):
    """Starts shells; every shell still running at the end is stopped."""
    started = []

    def start(*args, env=None):
        shell = h.Shell(*args, env=env, name=request.node.name)
        started.append(shell)
        return shell

    yield start
    for shell in started:
        shell.stop()


def pytest_sessionstart(session):
    # Once per run: a worker would take away the artefacts another one is writing.
    if not hasattr(session.config, "workerinput"):
        shutil.rmtree(h.ARTEFACTS_ROOT, ignore_errors=True)


@pytest.fixture
def page(fresh_profile):
    """The real shell with its page scriptable through WebDriver."""
    session = h.PageSession()
    yield session
    session.close()


@pytest.fixture(scope="class")
def shared_page(tmp_path_factory):
    """One shell, on a fresh profile, for a class of checks that change
    nothing (refused calls): a launch per case would only cost time. It has
    ended before any test after the class starts a shell of its own."""
    with pytest.MonkeyPatch.context() as monkeypatch:
        use_fresh_profile(tmp_path_factory.mktemp("shared-profile"), monkeypatch)
        with h.page_session() as session:
            yield session


@pytest.fixture
def default_browser(fresh_profile):
    """A stand-in for the desktop's default browser (http, https, mailto):
    records every address it is asked to open, a line each."""
    opened = fresh_profile / "opened.txt"
    opened.touch()
    apps = Path(os.environ["XDG_DATA_HOME"]) / "applications"
    apps.mkdir(parents=True, exist_ok=True)
    recorder = fresh_profile / "record-url.sh"
    recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    recorder.chmod(0o755)
    (apps / "e2e-browser.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=e2e browser\n"
        f"Exec={recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n")
    (Path(os.environ["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\n"
        "x-scheme-handler/https=e2e-browser.desktop\nx-scheme-handler/mailto=e2e-browser.desktop\n")
    return opened
