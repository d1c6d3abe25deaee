#!/usr/bin/env python3
"""The page end to end in headless Chromium, driven by Selenium: served from
127.0.0.1 (a server of its own on a free port) and opened from disk
(file://). Scripts are compared byte for byte with the native csv2tav's,
and a failure's dialog text with csv2tav's message.

Usage: tests/e2e_web_page.py PAGE_FOLDER NATIVE_CSV2TAV [--picture PNG] [--rows ROW...]

From 127.0.0.1, a row each (LOCAL_ROWS, every one on a fresh load): a point
list moved or deleted after it was chosen, with the save-file picker
stubbed by a private file; names no download can bear; the script and the
preview apart; a Blob past the browser's limit (stubbed); a point list
edited after it was chosen; the points and the failing line shown; texts
from the point list escaped; refused options in the page's names; the
accessible names, a 400 px screen and the focus; the bounded preview and
the whole one; the script saved from the private file system only when
asked; and the basics: the red names, runs against csv2tav, field options,
a failing file's dialog and partial script, 1,000,000 points, Cancel, a
German browser language's decimal comma. From disk: a run against csv2tav.
With --picture, the page after a run is saved there (docs/web.png).
"""

import argparse
import functools
import math
import http.server
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

TIMEOUT = 60  # seconds for a run of a million points on a loaded machine


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def points_file(path, count, seed, sep="."):
    """`count` lines x,y of one to six decimals, either sign, as a survey's."""
    rng = random.Random(seed)
    with open(path, "w", newline="") as out:
        lines = []
        for _ in range(count):
            x = f"{rng.randint(-999999, 999999)}{sep}{rng.randint(0, 999999):0{rng.randint(1, 6)}d}"
            y = f"{rng.randint(-999999, 999999)}"
            lines.append(f"{x},{y}\n")
            if len(lines) == 65536:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))


def native(csv2tav, point_list, script, *options):
    """csv2tav's script bytes and its message as the window shows it: the
    text after "csv2tav: NAME:LINE: "."""
    result = subprocess.run([csv2tav, "-q", *options, str(point_list), "-o", str(script)],
                            capture_output=True, text=True)
    message = ""
    if result.returncode != 0:
        line = result.stderr.strip().splitlines()[-1]
        prefix = f"csv2tav: {point_list}:"
        check(line.startswith(prefix), f"csv2tav said {result.stderr!r}")
        message = line[len(prefix):].split(": ", 1)[1]
    return Path(script).read_bytes(), message


def idle(create):
    """Whether no run is under way: Create is marked busy during one (a page
    of before that mark disables it)."""
    return create.is_enabled() and create.get_attribute("aria-disabled") is None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Page:
    def __init__(self, url, downloads, languages=None):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=900,900"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {
            "download.default_directory": str(downloads),
            "download.prompt_for_download": False,
            # A download the page starts when a run ends, long after the
            # click, needs the user's leave from the second on.
            "profile.default_content_setting_values.automatic_downloads": 1,
        })
        self.downloads = downloads
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.url = url
        self.driver.get(url)

    def quit(self):
        self.driver.quit()

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def value(self, name):
        return self.by_id(name).get_property("value")

    def set(self, name, text):
        self.driver.execute_script(
            "const box = document.getElementById(arguments[0]); box.value = arguments[1];"
            "box.dispatchEvent(new Event('input')); box.dispatchEvent(new Event('change'));", name, text)

    def choose(self, path):
        self.by_id("input-file").send_keys(str(path))

    def create(self):
        self.by_id("create").click()

    def wait_idle(self):
        WebDriverWait(self.driver, TIMEOUT, poll_frequency=0.05).until(
            lambda d: idle(d.find_element(By.ID, "create")))

    def download(self, name):
        """The bytes of the download named `name`, once it has landed."""
        path = self.downloads / name
        # Chromium reserves the name with an empty file while the bytes go
        # to a .crdownload file, renamed when complete.
        try:
            WebDriverWait(self.driver, TIMEOUT, poll_frequency=0.1).until(
                lambda d: path.exists() and not any(self.downloads.glob("*.crdownload")) and path.stat().st_size > 0)
        except TimeoutException:
            raise Failure(f"no download {name}: the folder holds {sorted(p.name for p in self.downloads.iterdir())}, "
                          f"the page says {self.by_id('outcome').text!r}")
        data = path.read_bytes()
        path.unlink()
        return data

    def save(self, name):
        """Clicks "Save NAME" and gives the download's bytes."""
        link = self.by_id("outcome").find_element(By.CSS_SELECTOR, "a.save")
        check(link.text == f"Save {name}", f"the link says {link.text!r}")
        link.click()
        return self.download(name)

    def dialog_text(self):
        if not self.driver.execute_script("return document.getElementById('error-box').open"):
            return None
        text = self.by_id("error-text").text
        check(self.by_id("error-caption").text == "Csvtotav", "the dialog's caption")
        self.by_id("error-ok").click()
        return text

    def run(self, point_list, script_name=None, **fields):
        """Chooses the file, sets the field options, creates; gives the
        dialog's text (None for none)."""
        self.choose(point_list)
        if script_name is not None:
            self.set("output-name", script_name)
        for name in ("field-separator", "columns", "quote"):
            self.set(name, fields.get(name.replace("-", "_"), ""))
        if self.by_id("header").is_selected() != bool(fields.get("header")):
            self.driver.execute_script("document.getElementById('header').click()")
        self.create()
        self.wait_idle()
        return self.dialog_text()


def converts_like_csv2tav(page, work, csv2tav, point_list, options=(), **fields):
    expected, _ = native(csv2tav, point_list, work / "expected.scr", *options)
    said = page.run(point_list, **fields)
    check(said is None, f"{point_list.name}: no dialog, but {said!r}")
    got = page.save(point_list.stem + ".scr")
    check(got == expected, f"{point_list.name}: the page's script is csv2tav's ({len(got)} and {len(expected)} bytes)")


def take_picture(page, work, picture):
    """The page after a run on a small spiral of points, its boxes apart."""
    spiral = work / "spiral.csv"
    with open(spiral, "w") as out:
        for step in range(120):
            angle = step * 0.35
            out.write(f"{step * math.cos(angle):.3f},{step * math.sin(angle):.3f}\n")
    page.set("box-size", "6")
    page.by_id("fields").find_element(By.TAG_NAME, "summary").click()
    check(page.run(spiral) is None, "the picture's run")
    page.driver.execute_script("document.activeElement.blur()")
    page.driver.set_window_size(760, 1180)
    page.driver.save_screenshot(str(picture))
    page.driver.set_window_size(900, 900)
    page.by_id("fields").find_element(By.TAG_NAME, "summary").click()
    page.set("box-size", "10")
    page.save("spiral.scr")


def from_local_host(page, work, csv2tav, picture, rows=None):
    for name, row in LOCAL_ROWS.items():
        if rows is None or name in rows:
            page.driver.get(page.url)
            row(page, work, csv2tav, picture)


def basics(page, work, csv2tav, picture):
    # The red names: the window's mark, before any file is chosen.
    page.create()
    check(page.value("input-name") == "Missing file name", "the input box says a name is missing")
    check("red" in page.by_id("input-name").get_attribute("class"), "the input box is red")
    page.set("output-name", "")
    page.create()
    check("red" in page.by_id("output-name").get_attribute("class"), "the output box is red")
    check(page.dialog_text() is None, "a missing name shows no dialog")
    check(page.value("decimal-separator") == ".", "an English browser's separator is '.'")

    small = work / "points.csv"
    points_file(small, 2000, seed=1)
    converts_like_csv2tav(page, work, csv2tav, small, ("--decimal-separator", "."))
    check(page.driver.execute_script(
        "const image = document.getElementById('preview-image');"
        "return !document.getElementById('preview').hidden && image.complete && image.naturalWidth"), "the preview shows")
    if picture:
        take_picture(page, work, picture)

    survey = work / "survey.csv"
    survey.write_text('Punkt;Rechts;Hoch\n"P;1";3512345.678;5412345.123\nP2;-1.5;2e3\n')
    converts_like_csv2tav(page, work, csv2tav, survey,
                          ("--decimal-separator", ".", "--field-separator", ";", "--columns", "Rechts,Hoch"),
                          field_separator=";", columns="Rechts,Hoch")

    # A failing line after enough good ones that the script has had blocks
    # written: the dialog says csv2tav's message, and the partial script is
    # offered, labelled incomplete.
    failing = work / "failing.csv"
    points_file(failing, 30000, seed=2)
    with open(failing, "a") as out:
        out.write("12.5,1x\n1,2\n")
    expected, message = native(csv2tav, failing, work / "expected.scr", "--decimal-separator", ".")
    check(page.run(failing) == message, f"the dialog says {message!r}")
    partial = page.by_id("outcome").find_element(By.CSS_SELECTOR, "a.incomplete")
    check(partial.text == "failing.scr (incomplete)", "the partial script's label")
    partial.click()
    check(page.download("failing.scr") == expected, "the partial script is csv2tav's")


    big = work / "million.csv"
    points_file(big, 1_000_000, seed=3)
    converts_like_csv2tav(page, work, csv2tav, big, ("--decimal-separator", "."))

    # Cancel, on a run long enough to show it: three times the million.
    longer = work / "longer.csv"
    with open(longer, "wb") as out:
        data = big.read_bytes()
        for _ in range(3):
            out.write(data)
    page.choose(longer)
    page.create()
    WebDriverWait(page.driver, TIMEOUT).until(lambda d: d.find_element(By.ID, "cancel").is_displayed())
    page.by_id("cancel").click()
    page.wait_idle()
    check(page.by_id("outcome").text.startswith("Cancelled"), "a cancelled run says so")
    check(page.dialog_text() is None, "a cancel shows no dialog")
    check(not page.by_id("preview").is_displayed(), "a cancelled run's cut preview is not shown")
    converts_like_csv2tav(page, work, csv2tav, small, ("--decimal-separator", "."))

    # A German browser language: the decimal comma, shown and used.
    page.driver.execute_cdp_cmd("Emulation.setUserAgentOverride", {
        "userAgent": page.driver.execute_script("return navigator.userAgent"), "acceptLanguage": "de-DE"})
    page.driver.get(page.url)
    check(page.value("decimal-separator") == ",", "a German browser's separator is ','")
    german = work / "komma.csv"
    points_file(german, 2000, seed=4, sep=",")
    converts_like_csv2tav(page, work, csv2tav, german, ("--decimal-separator", ","))


def stub_save_picker(page, name, old_text):
    """Makes the save-file picker give a file `name` of the origin's private
    file system holding `old_text`, and picks it."""
    page.driver.execute_async_script("""
        const [name, oldText, done] = arguments;
        (async () => {
          const root = await navigator.storage.getDirectory();
          const folder = await root.getDirectoryHandle('picked', {create: true});
          const handle = await folder.getFileHandle(name, {create: true});
          const writable = await handle.createWritable();
          await writable.write(oldText);
          await writable.close();
          window.showSaveFilePicker = async () => handle;
          done();
        })();""", name, old_text)
    page.by_id("choose-output").click()
    WebDriverWait(page.driver, TIMEOUT).until(lambda d: page.value("output-name") == name)


def picked_text(page, name):
    return page.driver.execute_async_script("""
        const [name, done] = arguments;
        (async () => {
          const root = await navigator.storage.getDirectory();
          const folder = await root.getDirectoryHandle('picked');
          done(await (await (await folder.getFileHandle(name)).getFile()).text());
        })();""", name)


def outcome_links(page):
    return page.by_id("outcome").find_elements(By.TAG_NAME, "a")


def read_failures(page, work, csv2tav, picture):
    """The point list moved or deleted after it was chosen: the run's failure
    with the window's message for a failed read, never "Created"; the
    picker's file is left as it was."""
    chosen = work / "chosen.csv"
    for gone in ("moved", "deleted"):
        points_file(chosen, 2000, seed=6)
        page.choose(chosen)
        if gone == "moved":
            chosen.rename(work / "moved.csv")
        else:
            chosen.unlink()
        page.create()
        page.wait_idle()
        said = page.dialog_text()
        check(said == "File not found.", f"a point list {gone} after it was chosen: the dialog says {said!r}, the page {page.by_id('outcome').text!r}")
        check(not page.by_id("outcome").text.startswith("Created"), f"{gone}: {page.by_id('outcome').text!r}")
        check(all(link.get_attribute("class") == "incomplete" for link in outcome_links(page)),
              f"{gone}: no whole script is offered")
    points_file(chosen, 2000, seed=6)
    page.choose(chosen)
    stub_save_picker(page, "kept.scr", "the script before")
    chosen.unlink()
    page.create()
    page.wait_idle()
    check(page.dialog_text() == "File not found.", "through the picker: the dialog")
    check(picked_text(page, "kept.scr") == "the script before", "the picked script is left as it was")
    check("left as it was" in page.by_id("outcome").text, f"through the picker: {page.by_id('outcome').text!r}")


def unusable_script_names(page, work, csv2tav, picture):
    """Names the browser cannot save under are refused with a message, and
    nothing runs."""
    small = work / "names.csv"
    points_file(small, 20, seed=8)
    for name in ("a" * 251 + ".scr", "é" * 200 + ".scr", "out/boxes.scr", "a\\b.scr", "tab\tbed.scr", "..", "a:b.scr"):
        said = page.run(small, script_name=name)
        check(said is not None and "cannot" in said, f"{name[:20]!r}...: the dialog says {said!r}")
        check(page.by_id("outcome").text == "", f"{name[:20]!r}: nothing runs")


def script_and_preview_apart(page, work, csv2tav, picture):
    """A script named as the preview would be: the script is csv2tav's, and
    the preview is offered under another name and URL; so is a failed run's
    partial script."""
    small = work / "named.csv"
    points_file(small, 2000, seed=9)
    expected, _ = native(csv2tav, small, work / "expected.scr", "--decimal-separator", ".")
    check(page.run(small, script_name="preview.svg") is None, "preview.svg: no dialog")
    script_link = outcome_links(page)[0]
    preview_link = whole_preview(page)
    check(preview_link.get_attribute("download") != "preview.svg", "the preview is named apart")
    check(preview_link.get_attribute("href") != script_link.get_attribute("href"), "the preview's URL is its own")
    check(page.save("preview.svg") == expected, "preview.svg holds csv2tav's script")
    page.download("preview.svg.svg")

    failing = work / "failing-named.csv"
    points_file(failing, 30000, seed=10)
    with open(failing, "a") as out:
        out.write("1,y\n")
    expected, message = native(csv2tav, failing, work / "expected.scr", "--decimal-separator", ".")
    check(page.run(failing, script_name="preview.svg") == message, "preview.svg, failing: the dialog")
    partial = page.by_id("outcome").find_element(By.CSS_SELECTOR, "a.incomplete")
    partial.click()
    check(page.download("preview.svg") == expected, "the partial preview.svg is csv2tav's partial script")


def script_beyond_blob_limit(page, work, csv2tav, picture):
    """A script the browser cannot keep as a Blob (its storage full: reading
    it fails, as a download of it does) is reported, never "Created"."""
    small = work / "limit.csv"
    points_file(small, 2000, seed=11)
    page.driver.execute_script("""
        const broken = new WeakSet();
        const slice = Blob.prototype.slice;
        const read = Blob.prototype.arrayBuffer;
        Blob.prototype.slice = function (...range) {
          const part = slice.apply(this, range);
          if (this.size > 10000 || broken.has(this)) broken.add(part);
          return part;
        };
        Blob.prototype.arrayBuffer = function () {
          return this.size > 10000 || broken.has(this)
            ? Promise.reject(new DOMException('broken', 'NotReadableError')) : read.call(this);
        };""")
    said = page.run(small)
    check(said is not None and "could not keep" in said, f"a Blob past the browser's limit: the dialog says {said!r}")
    check(not page.by_id("outcome").text.startswith("Created"), f"past the limit: {page.by_id('outcome').text!r}")
    check(not outcome_links(page), "past the limit: nothing is offered")


def choose_again_after_edit(page, work, csv2tav, picture):
    """A point list edited after it was chosen fails as a changed file does;
    choosing it again reads it as it now is."""
    edited = work / "edited.csv"
    points_file(edited, 2000, seed=12)
    page.choose(edited)
    with open(edited, "a") as out:
        out.write("1,2\n")
    page.create()
    page.wait_idle()
    check(page.dialog_text() == "File access denied.", "an edited point list: the dialog")
    converts_like_csv2tav(page, work, csv2tav, edited, ("--decimal-separator", "."))


def points_and_lines(page, work, csv2tav, picture):
    """The points converted, or read before the line that failed, which the
    page names."""
    small = work / "counted.csv"
    points_file(small, 2000, seed=13)
    converts_like_csv2tav(page, work, csv2tav, small, ("--decimal-separator", "."))
    check(page.by_id("outcome").text == "Created counted.scr: 2,000 points. Save counted.scr", f"{page.by_id('outcome').text!r}")
    failing = work / "counted-failing.csv"
    points_file(failing, 57038, seed=14)
    with open(failing, "a") as out:
        out.write("1,x\n")
    page.run(failing)
    said = page.by_id("outcome").text
    check(said.startswith("The run failed at line 57,039, after 57,038 points: the script is incomplete."), repr(said))


def point_list_texts_shown(page, work, csv2tav, picture):
    """Text quoted from the point list shows as csv2tav shows it: escapes,
    and the byte-order mark's hint."""
    shown = work / "shown.csv"
    shown.write_bytes(b"1,2\n3,\x1b[2J\xff\xfe\x01\n")
    _, message = native(csv2tav, shown, work / "expected.scr", "--decimal-separator", ".")
    said = page.run(shown)
    check(said == message, f"control and stray bytes: the dialog says {said!r}, csv2tav {message!r}")
    marked = work / "marked.csv"
    marked.write_bytes(b"\xef\xbb\xbf1.5,2\r\n")
    said = page.run(marked)
    check(said is not None and said.startswith("'\\u{FEFF}1.5' is not a valid floating point value.\n"), repr(said))
    check("byte-order mark" in said and "Header line" in said, f"the byte-order mark's hint: {said!r}")


def refused_options_named(page, work, csv2tav, picture):
    """A refused field option or colour is named as the page names it."""
    small = work / "options.csv"
    points_file(small, 20, seed=15)
    for fields, words in (({"columns": "0,1"}, "Columns x,y needs X,Y"),
                          ({"field_separator": "ab"}, "Field separator needs one byte"),
                          ({"field_separator": "."}, "the field separator and the decimal separator are both '.'; "
                                                     "set one apart with Field separator or Decimal separator")):
        said = page.run(small, **fields)
        check(said is not None and said.startswith(words), f"{fields}: the dialog says {said!r}")
        check(page.by_id("outcome").text == "", f"{fields}: nothing runs")
    page.set("color-code", "7\x1b2")
    said = page.run(small)
    check(said == "Tav color code cannot hold a control byte (below 32), but holds byte 27 (ESC)", repr(said))
    page.set("color-code", "72")
    page.driver.execute_script("""
        const box = document.getElementById('color-code');
        const data = new DataTransfer();
        data.setData('text/plain', '7\\n2');
        box.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, cancelable: true}));""")
    said = page.dialog_text()
    check(said is not None and said.startswith("Tav color code cannot hold a control byte"), f"a pasted line end: {said!r}")
    check(page.value("color-code") == "72", "a refused paste changes nothing")


def accessible(page, work, csv2tav, picture):
    """Names for the "..." buttons and the progress bar; a 400 px wide
    screen without sideways scrolling and with controls at least 40 px
    high; the focus stays on Create during a run."""
    for button, name in (("choose-input", "Choose point list"), ("choose-output", "Choose script file")):
        check(page.by_id(button).accessible_name == name, f"{button}'s name")
    points = work / "focus.csv"
    points_file(points, 600000, seed=16)
    page.choose(points)
    page.driver.execute_script("document.getElementById('create').focus()")
    page.by_id("create").send_keys("\n")
    focused = lambda: page.driver.execute_script("return document.activeElement.id")  # noqa: E731
    check(not idle(page.by_id("create")), "a run is under way")
    check(focused() == "create", f"during a run the focus is on {focused()!r}")
    check(page.by_id("progress-bar").get_attribute("aria-label"), "the progress bar's name")
    page.wait_idle()
    check(focused() == "create", f"after a run the focus is on {focused()!r}")
    page.save("focus.scr")
    page.driver.set_window_size(400, 800)
    try:
        page.by_id("fields").find_element(By.TAG_NAME, "summary").click()
        wide = page.driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
        check(wide <= 0, f"at 400 px the page scrolls {wide} px sideways")
        low = page.driver.execute_script("""
            return [...document.querySelectorAll('button, input:not([type=file]), summary')]
              .filter((e) => e.offsetParent !== null && e.getBoundingClientRect().height < 40)
              .map((e) => e.id || e.tagName)""")
        check(not low, f"controls under 40 px high on a phone: {low}")
    finally:
        page.driver.set_window_size(900, 900)


def whole_preview(page):
    """Asks for the whole preview; gives its link once it is drawn."""
    page.by_id("whole-preview").click()
    page.wait_idle()
    return WebDriverWait(page.driver, TIMEOUT).until(
        lambda d: page.by_id("preview-caption").find_element(By.TAG_NAME, "a"))


def bounded_preview(page, work, csv2tav, picture):
    """Every run shows a preview drawn from at most 2,000 points; the whole
    one, asked for, is csv2tav's --svg to the byte."""
    small = work / "drawn.csv"
    points_file(small, 1500, seed=17)
    with open(small, "a") as out:
        out.write("-800000,0.1\n1e15,5e-324\n")
    native(csv2tav, small, work / "expected.scr", "--decimal-separator", ".", "--svg", str(work / "expected.svg"))
    converts_like_csv2tav(page, work, csv2tav, small, ("--decimal-separator", "."))
    caption = page.by_id("preview-caption").text
    check("sample" not in caption, f"1,502 points are all drawn: {caption!r}")
    whole_preview(page)
    check(page.download("drawn.svg") == (work / "expected.svg").read_bytes(), "the whole preview is csv2tav's --svg")
    many = work / "sampled.csv"
    points_file(many, 30000, seed=18)
    converts_like_csv2tav(page, work, csv2tav, many, ("--decimal-separator", "."))
    caption = page.by_id("preview-caption").text
    check("2,000 of 30,000 points, a sample" in caption, f"a sample's caption: {caption!r}")
    check(page.driver.execute_script(
        "const image = document.getElementById('preview-image');"
        "return image.complete && image.naturalWidth"), "the sample shows")


def private_scripts(page):
    """The names of the private files that hold a script, apart from the
    one the worker makes ahead for the next run: empty, and held open (a
    read of it may wait until it is let go, as may one of a cancelled
    run)."""
    files = page.driver.execute_async_script("""
        const done = arguments[0];
        (async () => {
          const sizes = [];
          for await (const [name, handle] of (await navigator.storage.getDirectory()).entries()) {
            if (handle.kind !== 'file') continue;
            const held = new Promise((resolve) => setTimeout(() => resolve(-1), 500));
            sizes.push(Promise.race([handle.getFile().then((file) => file.size, () => -1), held])
              .then((size) => [name, size]));
          }
          done(await Promise.all(sizes));
        })();""")
    return sorted(name for name, size in files if name.startswith("csvtotav-script-") and size > 0)


def saved_when_asked(page, work, csv2tav, picture):
    """The script is written to a private file on disk as the run goes,
    offered by "Save NAME", and downloads only when clicked; an earlier
    run's private file is removed."""
    small = work / "asked.csv"
    points_file(small, 2000, seed=19)
    expected, _ = native(csv2tav, small, work / "expected.scr", "--decimal-separator", ".")
    check(page.run(small) is None, "no dialog")
    first = private_scripts(page)
    check(len(first) == 1, f"one private script file: {first}")
    time.sleep(1.5)
    check(not any(page.downloads.iterdir()), "nothing downloads that was not asked for")
    check(page.save("asked.scr") == expected, "the saved script is csv2tav's")
    check(page.run(small) is None, "a second run: no dialog")
    second = private_scripts(page)
    check(len(second) == 1 and second != first, f"the first run's private file is removed: {first} then {second}")
    check(page.save("asked.scr") == expected, "the second script is csv2tav's")
    # Through the picker: the whole script, copied from the private file.
    stub_save_picker(page, "picked.scr", "the script before")
    page.create()
    page.wait_idle()
    check(page.dialog_text() is None, "through the picker: no dialog")
    check(page.by_id("outcome").text == "Written to picked.scr: 2,000 points.", repr(page.by_id("outcome").text))
    check(picked_text(page, "picked.scr").encode() == expected, "the picked file holds csv2tav's script")


def quotes_as_text(page, work, csv2tav, picture):
    """The quote choice, by csv2tav's own unit: a file whose quotes are
    letters fails with csv2tav's message and the hint in the page's words,
    reads as csv2tav reads it with Quotes none, and a third choice is
    refused by the page's name."""
    inches = work / "inches.csv"
    inches.write_text('name,x,y\n12" pipe,1.5,2\n"3" bolt,4,5.25\n')
    said = page.run(inches, columns="x,y", header=True)
    check(said is not None and "closes before ' '" in said and
          said.endswith("Where the file's quotes are text (it has no quoted fields), give Quotes none."),
          f"quotes read as quoting: the dialog says {said!r}")
    expected, _ = native(csv2tav, inches, work / "expected.scr", "--columns", "x,y", "--header", "--quote", "none")
    said = page.run(inches, columns="x,y", header=True, quote="none")
    check(said is None, f"Quotes none: no dialog, but {said!r}")
    check(page.save("inches.scr") == expected, "Quotes none: csv2tav's script with --quote none")
    said = page.run(inches, quote="'")
    check(said == "Quotes takes '\"' or \"none\", not '''", f"a third choice: the dialog says {said!r}")
    check(page.by_id("outcome").text == "", "a refused choice runs nothing")


# basics last: it ends in a German browser language.
LOCAL_ROWS = {
    "read_failures": read_failures,
    "unusable_script_names": unusable_script_names,
    "script_and_preview_apart": script_and_preview_apart,
    "script_beyond_blob_limit": script_beyond_blob_limit,
    "choose_again_after_edit": choose_again_after_edit,
    "points_and_lines": points_and_lines,
    "point_list_texts_shown": point_list_texts_shown,
    "refused_options_named": refused_options_named,
    "quotes_as_text": quotes_as_text,
    "accessible": accessible,
    "bounded_preview": bounded_preview,
    "saved_when_asked": saved_when_asked,
    "basics": basics,
}


def from_disk(page, work, csv2tav):
    small = work / "disk.csv"
    points_file(small, 2000, seed=5)
    converts_like_csv2tav(page, work, csv2tav, small, ("--decimal-separator", "."))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", type=Path)
    parser.add_argument("csv2tav")
    parser.add_argument("--picture", type=Path)
    parser.add_argument("--rows", nargs="+", metavar="ROW",
                        help=f"only these rows of the local host's: {', '.join(LOCAL_ROWS)}")
    arguments = parser.parse_args()
    page_dir = arguments.page.resolve()
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        downloads = work / "downloads"
        downloads.mkdir()
        handler = functools.partial(QuietHandler, directory=str(page_dir))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            for url, checks in ((f"http://127.0.0.1:{server.server_port}/index.html",
                                 lambda page: from_local_host(page, work, arguments.csv2tav, arguments.picture, arguments.rows)),
                                (page_dir.joinpath("index.html").as_uri(),
                                 lambda page: from_disk(page, work, arguments.csv2tav))):
                start = time.monotonic()
                page = Page(url, downloads)
                try:
                    checks(page)
                    errors = [entry for entry in page.driver.get_log("browser") if entry["level"] == "SEVERE"]
                    check(not errors, f"the console stays clean: {errors}")
                finally:
                    page.quit()
                print(f"{url.split(':')[0]}: passed in {time.monotonic() - start:.1f} s")
        except Failure as failure:
            print(f"e2e_web_page: {failure}", file=sys.stderr)
            return 1
        finally:
            server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
