#!/usr/bin/env python3
"""The page's speed and memory in headless Chromium, against the native
csv2tav on the same machine in the same run.

Usage: bench/web_page.py PAGE_FOLDER NATIVE_CSV2TAV [POINTS...]
(default points: 1000000 10000000; NATIVE_CSV2TAV: the software-type build,
build-soft/app/csv2tav/csv2tav, which computes as the WebAssembly does)

For each size: the page's wall time from the click on Create to the end of
the run, the worker's start, the reading, the conversion, the script and
the preview handed out included (the page reloaded before each run, so the
worker starts afresh), and csv2tav's wall time for the same file, without
and with --svg, as the page draws its preview too. Meanwhile the resident
memory (VmRSS in /proc) of Chromium's renderer processes, where the page and
its worker run, and of the browser process, which keeps the Blobs of the
outputs, is sampled every 50 ms: their start and peak are printed. Last, the
zip's size beside the page's folder.
"""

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


def chromium_processes():
    """{'renderer': [pids], 'browser': [pids]} of the running Chromium."""
    found = {"renderer": [], "browser": []}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            # Chromium rewrites its processes' command lines, words joined
            # by blanks.
            words = (entry / "cmdline").read_bytes().replace(b"\0", b" ").split()
        except OSError:
            continue
        if not words or not words[0].endswith(b"chromium"):
            continue
        if b"--type=renderer" in words:
            found["renderer"].append(int(entry.name))
        elif not any(word.startswith(b"--type=") for word in words):
            found["browser"].append(int(entry.name))
    return found


class MemorySampler(threading.Thread):
    def __init__(self):
        super().__init__(daemon=True)
        self.running = True
        self.peak = {"renderer": 0, "browser": 0}
        self.start_kib = self.sample()

    def sample(self):
        processes = chromium_processes()
        return {kind: sum(rss_kib(pid) for pid in pids) for kind, pids in processes.items()}

    def run(self):
        while self.running:
            for kind, kib in self.sample().items():
                self.peak[kind] = max(self.peak[kind], kib)
            time.sleep(0.05)


def timed(command):
    start = time.monotonic()
    subprocess.run(command, check=True)
    return time.monotonic() - start


def main():
    page_dir = Path(sys.argv[1]).resolve()
    native = sys.argv[2]
    sizes = [int(text) for text in sys.argv[3:]] or [1_000_000, 10_000_000]
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        downloads = work / "downloads"
        downloads.mkdir()
        page = e2e_web_page.Page(page_dir.joinpath("index.html").as_uri(), downloads)
        e2e_web_page.TIMEOUT = 1800
        try:
            print("| points | page s | csv2tav s | ratio | csv2tav --svg s | ratio | renderer MiB start/peak "
                  "| browser MiB start/peak |")
            print("|---:|---:|---:|---:|---:|---:|---:|---:|")
            for count in sizes:
                points = work / f"points-{count}.csv"
                e2e_web_page.points_file(points, count, seed=7)
                plain = timed([native, "-q", "--decimal-separator", ".", str(points), "-o", str(work / "n.scr")])
                with_svg = timed([native, "-q", "--decimal-separator", ".", "--svg", str(work / "n.svg"),
                                  str(points), "-o", str(work / "n.scr")])
                page.driver.get(page.url)
                page.choose(points)
                sampler = MemorySampler()
                sampler.start()
                start = time.monotonic()
                page.create()
                page.wait_idle()
                took = time.monotonic() - start
                sampler.running = False
                sampler.join()
                check_text = page.by_id("outcome").text
                e2e_web_page.check(check_text.startswith("Created"), f"{count} points: {check_text!r}")
                data = page.download(points.stem + ".scr")
                e2e_web_page.check(data == (work / "n.scr").read_bytes(), f"{count} points: csv2tav's script")
                del data
                mib = lambda kib: f"{kib / 1024:.0f}"  # noqa: E731
                print(f"| {count} | {took:.2f} | {plain:.2f} | {took / plain:.2f} | {with_svg:.2f} | "
                      f"{took / with_svg:.2f} | {mib(sampler.start_kib['renderer'])}/{mib(sampler.peak['renderer'])} | "
                      f"{mib(sampler.start_kib['browser'])}/{mib(sampler.peak['browser'])} |", flush=True)
                for leftover in (points, work / "n.scr", work / "n.svg"):
                    leftover.unlink()
        finally:
            page.quit()
    zip_file = page_dir.with_name(page_dir.name + ".zip")
    print(f"{zip_file.name}: {zip_file.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
