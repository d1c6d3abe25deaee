#!/usr/bin/env python3
"""Writes point lists that reach every corner of the number text, for the
whole-run comparisons of one build against another.

Usage: scripts/varied_points.py FOLDER SEPARATOR

FOLDER/varied.csv: 200,000 lines of `x,y` in the decimal separator
SEPARATOR: coordinates of every magnitude, subnormals, negative zeros, ties
at the fifth decimal, 17 to 25 significant digits, and the plain texts of a
survey, with now and then blanks, an empty line or a line without a comma.
Where the separator is "," a plain line can hold it in x only (the line is
split at its last comma), so y is then an integer.

FOLDER/varied-fields.txt: the same kinds of coordinate as ";"-separated
fields, the separator in both, with a quoted name before them that holds
";", quotes and line ends.

FOLDER/invalid-NN.csv and FOLDER/invalid-NN.txt: a few good lines, then one
that fails the run, then more; one file for each way a text can fail.

The same seed always gives the same files.
"""

import random
import sys


def coordinate(rng, sep):
    kind = rng.random()
    sign = "-" if rng.random() < 0.5 else ""
    if kind < 0.40:  # a survey's: hundred-thousands, one to six decimals
        return sign + str(rng.randrange(1000000)) + sep + "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 6)))
    if kind < 0.55:  # any magnitude a double holds
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 12)))
        point = rng.randint(0, len(digits))
        return sign + digits[:point] + sep + digits[point:] + "e" + str(rng.randint(-330, 295))
    if kind < 0.62:  # subnormal doubles, and the extended values between
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 19)))
        return sign + digits[0] + sep + digits[1:] + "e-" + str(rng.randint(308, 326))
    if kind < 0.66:
        return rng.choice(["-0", "-0" + sep + "0", "-0e7", "-" + sep + "0", "-000" + sep + "00000", "0", "+0"])
    if kind < 0.80:  # a tie at the fifth decimal, before any binary rounding
        return sign + str(rng.randrange(10 ** rng.randint(0, 9))) + sep + "%05d" % rng.randrange(100000) + "5"
    # 17 to 25 significant digits, the separator anywhere among them
    digits = rng.choice("123456789") + "".join(rng.choice("0123456789") for _ in range(rng.randint(16, 24)))
    point = rng.randint(1, len(digits))
    return sign + digits[:point] + sep + digits[point:]


# Texts that fail a run, written with "." and put in the separator's place.
INVALID = [
    "inf", "-inf", "nan", "NaN", "1.2.3", "1e", "e5", ".", "-", "--1", "+-1", "0x10", "1 2", "\t1",
    "\xef\xbc\x91", "1\xe9", "1e400", "-1e99999", "1.5e+", "1..", "12a", "\x7f1", "1.0 x",
]


def main():
    folder, sep = sys.argv[1], sys.argv[2]
    rng = random.Random(18)
    lines = []
    for _ in range(200000):
        x = coordinate(rng, sep)
        y = coordinate(rng, sep) if sep != "," else str(rng.randrange(-10 ** 9, 10 ** 9))
        line = x + "," + y
        roll = rng.random()
        if roll < 0.01:
            line = "  " + line + " "
        elif roll < 0.015:
            line = "no comma"
        elif roll < 0.02:
            line = ""
        lines.append(line + ("\r\n" if rng.random() < 0.5 else "\n"))
    with open(f"{folder}/varied.csv", "w", encoding="latin-1", newline="") as out:
        out.write("".join(lines))

    records = ["name;x;y\r\n"]
    for i in range(50000):
        name = rng.choice(['"a;b"', '"say ""hi"""', '"two\r\nlines"', "plain", '""', str(i)])
        records.append(f"{name};{coordinate(rng, sep)};{coordinate(rng, sep)}\r\n")
    with open(f"{folder}/varied-fields.txt", "w", encoding="latin-1", newline="") as out:
        out.write("".join(records))

    for number, text in enumerate(INVALID):
        text = text.replace(".", sep)
        good = f"1{sep}5,2\r\n"
        with open(f"{folder}/invalid-{number:02d}.csv", "w", encoding="latin-1", newline="") as out:
            out.write(good + f"{text},3\r\n" + good)
        with open(f"{folder}/invalid-{number:02d}.txt", "w", encoding="latin-1", newline="") as out:
            out.write(f"name;x;y\r\nP;1{sep}5;2\r\nQ;{text};3\r\nR;1;2\r\n")


main()
