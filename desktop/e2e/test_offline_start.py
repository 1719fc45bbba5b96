"""The shell's first screen needs no other host: its text is drawn with the
CJK faces installed with the package, not with a web-font service's.

The session's network (scripts/headless-session.sh, as root) is a namespace
of its own with loopback only: every other host is unreachable."""

from __future__ import annotations

import os

import pytest

import shell_harness as h

pytestmark = pytest.mark.skipif(
    os.environ.get("NORVALE_SESSION_NETWORK") != "private",
    reason="needs the headless session's own network namespace (run as root)")


def sign_in_heading_drawn(page) -> bool:
    return page.run("""
        const form = document.querySelector('form[data-mode]');
        const heading = document.querySelector('h1');
        return form !== null && heading !== null && document.documentElement.lang === 'zh-CN'
          && /[\\u4e00-\\u9fff]/.test(heading.textContent);""")


def test_the_first_screen_asks_no_other_host_and_draws_chinese_with_the_installed_faces(page):
    # The first screen in Chinese: the language stored as the UI stores it,
    # then the document loaded afresh (the whole start, once more).
    h.wait_for(h.across_page_load(lambda: page.run("return document.querySelector('form[data-mode]') !== null")),
               timeout=60, what="the sign-in screen")
    page.run("localStorage.setItem('norvale_web_locale', 'zh-CN'); location.reload();")
    h.wait_for(h.across_page_load(lambda: sign_in_heading_drawn(page)), timeout=60,
               what="the sign-in screen in Chinese")
    page.run_async("document.fonts.ready.then(() => done(null));")

    foreign = page.run("""
        return [...document.querySelectorAll('link[href], script[src], img[src]')]
          .map((el) => el.href || el.src)
          .concat(performance.getEntriesByType('resource').map((entry) => entry.name))
          .filter((url) => !url.startsWith('norvale://localhost/') && !url.startsWith('http://127.0.0.1:8787/'));""")
    assert foreign == [], f"the first screen asked other hosts: {foreign}"

    # The heading's text, drawn with the page's own font stack, is pixel for
    # pixel the text drawn with the installed serif CJK face, and not with the
    # sans one (which shows the comparison tells faces apart).
    drawn = page.run("""
        const heading = document.querySelector('h1');
        const style = getComputedStyle(heading);
        const draw = (family) => {
          const canvas = document.createElement('canvas');
          canvas.width = 480;
          canvas.height = 96;
          const context = canvas.getContext('2d');
          context.font = `${style.fontWeight} ${style.fontSize} ${family}`;
          context.fillText(heading.textContent, 4, 64);
          return Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data).join(',');
        };
        const asPage = draw(style.fontFamily);
        return { family: style.fontFamily, inked: /[1-9]/.test(asPage),
                 serif: asPage === draw("'Noto Serif CJK SC'"), sans: asPage === draw("'Noto Sans CJK SC'") };""")
    assert drawn["inked"] and drawn["serif"] and not drawn["sans"], \
        f"the heading is not drawn with Noto Serif CJK SC: {drawn}"
    h.screenshot("offline-start-sign-in-zh")
