#!/usr/bin/env python3
"""The page's speed and memory in headless Chromium, against the native
csv2tav on the same machine in the same run.

Usage: bench/web_page.py [--from-disk] PAGE_FOLDER NATIVE_CSV2TAV [POINTS...]
(default points: 1000000 10000000; NATIVE_CSV2TAV: the software-type build,
build-soft/app/csv2tav/csv2tav, which computes as the WebAssembly does). The page
is served from 127.0.0.1, where it writes the script to the origin's
private file system; --from-disk opens it from file://, where the script
is kept in Blob parts.

For each size: the page's wall time from the click on Create to the end of
the run, as the page's own clock gives it (from the click event to the
moment Create is no longer marked busy, the script offered or written and
the preview shown), so that the driver's polling adds nothing; the page is
reloaded before each run, and its converter starts when the file is
chosen, as for a user. Beside it csv2tav's wall time for the same file,
without and with --svg, as the page draws its preview too: the median of
three runs each. Meanwhile the resident
memory (VmRSS in /proc) of Chromium's renderer processes, where the page and
its worker run, of the browser process, which keeps Blobs, and of all its
processes together is sampled every 50 ms: their start and peak are
printed, and for all processes also 2 s after the script was saved. Last,
the zip's size beside the page's folder.
"""

import functools
import http.server
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
import e2e_web_page  # noqa: E402  (the test's page driver and point lists)


def rss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def parent_of(pid):
    try:
        # The fields after the command's closing parenthesis: state, ppid.
        return int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return 0


def chromium_processes(driver_pid):
    """{'renderer': [pids], 'browser': [pids], 'all': [pids]} of the Chromium
    that chromedriver `driver_pid` started ('all' adds the GPU, network and
    other helper processes); another's Chromium on the machine is left out."""
    found = {"renderer": [], "browser": [], "all": []}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        ancestor = parent_of(int(entry.name))
        while ancestor not in (0, 1, driver_pid):
            ancestor = parent_of(ancestor)
        if ancestor != driver_pid:
            continue
        try:
            # Chromium rewrites its processes' command lines, words joined
            # by blanks.
            words = (entry / "cmdline").read_bytes().replace(b"\0", b" ").split()
        except OSError:
            continue
        if not words or not words[0].endswith(b"chromium"):
            continue
        found["all"].append(int(entry.name))
        if b"--type=renderer" in words:
            found["renderer"].append(int(entry.name))
        elif not any(word.startswith(b"--type=") for word in words):
            found["browser"].append(int(entry.name))
    return found


class MemorySampler(threading.Thread):
    def __init__(self, driver_pid):
        super().__init__(daemon=True)
        self.driver_pid = driver_pid
        self.running = True
        self.peak = {"renderer": 0, "browser": 0, "all": 0}
        self.start_kib = self.sample()

    def sample(self):
        processes = chromium_processes(self.driver_pid)
        return {kind: sum(rss_kib(pid) for pid in pids) for kind, pids in processes.items()}

    def run(self):
        while self.running:
            for kind, kib in self.sample().items():
                self.peak[kind] = max(self.peak[kind], kib)
            time.sleep(0.05)


def timed(command, runs=3):
    """The median wall time of `runs` runs."""
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(command, check=True)
        times.append(time.monotonic() - start)
    return sorted(times)[len(times) // 2]


# Stamps the click on Create and the moment it is no longer marked busy
# (a page of before the mark disables it) with the page's clock.
CLOCK = """
const create = document.getElementById('create');
window.benchClock = {};
create.addEventListener('click', () => { window.benchClock.start = performance.now(); }, { capture: true, once: true });
new MutationObserver(() => {
  const clock = window.benchClock;
  if (clock.start !== undefined && clock.end === undefined && !create.disabled &&
      !create.hasAttribute('aria-disabled')) {
    clock.end = performance.now();
  }
}).observe(create, { attributes: true });
"""


def main():
    arguments = sys.argv[1:]
    from_disk = "--from-disk" in arguments
    if from_disk:
        arguments.remove("--from-disk")
    page_dir = Path(arguments[0]).resolve()
    native = arguments[1]
    sizes = [int(text) for text in arguments[2:]] or [1_000_000, 10_000_000]
    url = page_dir.joinpath("index.html").as_uri()
    if not from_disk:
        handler = functools.partial(e2e_web_page.QuietHandler, directory=str(page_dir))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_port}/index.html"
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        downloads = work / "downloads"
        downloads.mkdir()
        page = e2e_web_page.Page(url, downloads)
        e2e_web_page.TIMEOUT = 1800
        try:
            print("| points | page s | csv2tav s | ratio | csv2tav --svg s | ratio | renderer MiB start/peak "
                  "| browser MiB start/peak | all MiB start/peak/after |")
            print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
            for count in sizes:
                points = work / f"points-{count}.csv"
                e2e_web_page.points_file(points, count, seed=7)
                plain = timed([native, "-q", "--decimal-separator", ".", str(points), "-o", str(work / "n.scr")])
                with_svg = timed([native, "-q", "--decimal-separator", ".", "--svg", str(work / "n.svg"),
                                  str(points), "-o", str(work / "n.scr")])
                page.driver.get(page.url)
                page.choose(points)
                # As a user would take a moment between the choice and the click.
                time.sleep(1)
                page.driver.execute_script(CLOCK)
                sampler = MemorySampler(page.driver.service.process.pid)
                sampler.start()
                page.create()
                page.wait_idle()
                clock = page.driver.execute_script("return window.benchClock")
                took = (clock["end"] - clock["start"]) / 1000
                sampler.running = False
                sampler.join()
                check_text = page.by_id("outcome").text
                e2e_web_page.check(check_text.startswith("Created"), f"{count} points: {check_text!r}")
                # A page of before "Save NAME" downloads by itself.
                saved = page.by_id("outcome").find_elements(e2e_web_page.By.CSS_SELECTOR, "a.save")
                data = page.save(points.stem + ".scr") if saved else page.download(points.stem + ".scr")
                e2e_web_page.check(data == (work / "n.scr").read_bytes(), f"{count} points: csv2tav's script")
                del data
                # After the run and its download, the page still offering
                # the script: what the browser keeps.
                time.sleep(2)
                after = sampler.sample()
                mib = lambda kib: f"{kib / 1024:.0f}"  # noqa: E731
                print(f"| {count} | {took:.2f} | {plain:.2f} | {took / plain:.2f} | {with_svg:.2f} | "
                      f"{took / with_svg:.2f} | {mib(sampler.start_kib['renderer'])}/{mib(sampler.peak['renderer'])} | "
                      f"{mib(sampler.start_kib['browser'])}/{mib(sampler.peak['browser'])} | "
                      f"{mib(sampler.start_kib['all'])}/{mib(sampler.peak['all'])}/{mib(after['all'])} |", flush=True)
                for leftover in (points, work / "n.scr", work / "n.svg"):
                    leftover.unlink()
        finally:
            page.quit()
    zip_file = page_dir.with_name(page_dir.name + ".zip")
    print(f"{zip_file.name}: {zip_file.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
