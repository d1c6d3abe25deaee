"""Whole runs of csv2tav on an engine whose x87 is shortened, or whose proof
fails on purpose: the scripts must be the real x87's bytes, and --version
must name the software type.

Usage: shortened_x87.py REFERENCE WORK COMMAND...

REFERENCE is csv2tav on this machine's own x87; COMMAND... starts the
program under test (for instance valgrind -q csv2tav, which computes x87
operations in 64-bit doubles). Exit code 77 where the command's first word
cannot be found.
"""
import os
import random
import shutil
import subprocess
import sys

SOFTWARE = b"arithmetic: software 80-bit: the x87 of this machine does not compute at 80 bits\n"


def digits(rng, count):
    return "".join(rng.choice("0123456789") for _ in range(count))


def point_lists():
    """The kinds of file a shortened x87 gets wrong (seeded, so the same
    every time): each gives other bytes there without the fallback."""
    rng = random.Random(26)
    # Fifth-decimal ties below 0.01, where FormatFixed scales by 10^20 and
    # more: at 53 bits the 18 digits of a double just below the tie round up
    # to it.
    ties = [f"0.00{rng.randrange(1000):03d}5,-0.000{rng.randrange(100):02d}5" for _ in range(1000)]
    sums = []  # coordinates whose extended sums with the half size need more than 53 bits
    for _ in range(800):
        x = digits(rng, rng.randrange(17, 26))
        y = f"{digits(rng, rng.randrange(1, 12))}.{digits(rng, rng.randrange(10, 20))}"
        sums.append(f"{x},{y}")
    mixed = []  # a random list: plain texts, long texts and exponent forms
    for _ in range(3000):
        kind = rng.randrange(4)
        if kind == 0:
            text = f"{digits(rng, rng.randrange(1, 8))}.{digits(rng, rng.randrange(1, 9))}"
        elif kind == 1:
            text = f"{digits(rng, rng.randrange(1, 6))}.{digits(rng, rng.randrange(15, 22))}"
        elif kind == 2:
            text = f"{digits(rng, rng.randrange(1, 10))}e{rng.randrange(-40, 300)}"
        else:
            text = f"-0.{digits(rng, rng.randrange(3, 25))}e-{rng.randrange(0, 330)}"
        mixed.append(text + "," + f"{rng.uniform(-1e6, 1e6):.9f}")
    return [("ties", "0", ties), ("sums", "0.7", sums), ("mixed", "10", mixed)]


def main():
    reference, work, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    if shutil.which(command[0]) is None:
        print(f"shortened_x87: {command[0]} is not installed")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    version = subprocess.run(command + ["--version"], capture_output=True, check=False)
    if not version.stdout.endswith(SOFTWARE):
        failures.append(f"--version says {version.stdout!r}")
    for name, size, lines in point_lists():
        points = os.path.join(work, name + ".csv")
        with open(points, "w", encoding="ascii") as file:
            file.write("\n".join(lines) + "\n")
        scripts = []
        for side, program in (("real", [reference]), ("tested", command)):
            script = os.path.join(work, f"{name}.{side}.scr")
            result = subprocess.run(program + ["-q", "--decimal-separator", ".", "--size", size, points, "-o", script],
                                    capture_output=True, check=False)
            if result.returncode != 0 or result.stderr:
                failures.append(f"{name}, {side}: exit {result.returncode}, {result.stderr!r}")
            with open(script, "rb") as file:
                scripts.append(file.read().split(b"\r\n"))
        differing = [i for i, (a, b) in enumerate(zip(*scripts)) if a != b]
        if len(scripts[0]) != len(scripts[1]) or differing:
            first = differing[0] if differing else min(len(scripts[0]), len(scripts[1]))
            failures.append(f"{name}: {len(differing)} lines differ, first line {first + 1}: "
                            f"{scripts[0][first:first + 1]!r} against {scripts[1][first:first + 1]!r}")
    for failure in failures:
        print("shortened_x87: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
