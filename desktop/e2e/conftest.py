import os
import shutil

import pytest

import shell_harness as h


def pytest_configure(config):
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise pytest.UsageError("run the shell's e2e tests inside scripts/headless-session.sh")
    if not h.SHELL_BINARY.exists():
        raise pytest.UsageError(f"no shell at {h.SHELL_BINARY}: run `make -C desktop build` first")


@pytest.fixture
def fresh_profile(tmp_path, monkeypatch):
    """Each test starts from empty XDG folders, so no state leaks between them."""
    for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        path = tmp_path / var.lower()
        path.mkdir()
        monkeypatch.setenv(var, str(path))
    return tmp_path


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
    shutil.rmtree(h.ARTEFACTS, ignore_errors=True)


@pytest.fixture
def page(fresh_profile):
    """The real shell with its page scriptable through WebDriver."""
    session = h.PageSession()
    yield session
    session.close()
