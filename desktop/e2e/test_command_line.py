"""The command line as a user and the desktop's launchers meet it: the
answers come before any window, bus name or lock, so they hold whether or not
an instance already runs."""

import subprocess

import pytest

import shell_harness as h

VERSION = "0.1.59"


def run(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([str(h.SHELL_BINARY), *args], capture_output=True, text=True, timeout=30)


@pytest.mark.parametrize("args", [("--help",), ("--autostart", "--help"), ("--bogus", "--help")])
def test_help_lists_every_option_on_standard_output(args, fresh_profile):
    done = run(*args)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout.startswith("Usage: norvale-desktop ")
    for option in ("--autostart", "--help", "--version"):
        assert option in done.stdout
    assert h.all_windows() == []


def test_version_prints_the_version(fresh_profile):
    done = run("--version")
    assert (done.returncode, done.stdout, done.stderr) == (0, f"norvale-desktop {VERSION}\n", "")


@pytest.mark.parametrize("arg, error", [
    ("--bogus", "unknown option '--bogus'"),
    ("-h", "unknown option '-h'"),
    ("norvale://localhost/app", "unexpected argument 'norvale://localhost/app'"),
])
def test_an_unknown_argument_is_one_line_and_the_usage_on_standard_error_with_status_2(arg, error, fresh_profile):
    done = run("--autostart", arg)
    assert (done.returncode, done.stdout) == (2, "")
    first, _, rest = done.stderr.partition("\n")
    assert first == f"norvale-desktop: {error}"
    assert rest.startswith("Usage: norvale-desktop ")
    assert h.all_windows() == []


def test_beside_a_running_instance_the_answers_are_the_same_and_it_is_not_handed_anything(launch):
    shell = launch()
    h.wait_for(lambda: h.visible_windows(), timeout=60, what="the first instance's window")
    assert (run("--version").stdout, run("--bogus").returncode) == (f"norvale-desktop {VERSION}\n", 2)
    assert shell.alive()
