"""csv2tav's whole runs, one row per case: small point lists byte for byte,
batches, and the command lines where data is easily lost or a message easily
unclear.

Usage: csv2tav_cases.py CSV2TAV WORK

Each row runs a bash command in a fresh folder that holds the row's files,
with "$C" standing for csv2tav (in the C locale: "." is the decimal
separator), and checks
the exit status, standard error (exactly), standard output where given, and
the folder afterwards: every file of `after` holds what the row says (None:
no regular file is there), every other file of `files` is as it was, and no
other file has appeared.
"""
import dataclasses
import fcntl
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
from typing import Callable, Optional, Union

TRY_HELP = "\nTry 'csv2tav --help' for more information.\n"
PREAMBLE = b"ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n"
POSTAMBLE = b"SELREST\r\nGETSETTINGS\r\nECON\r\n"
POINTS = b"1,2\n"
SCRIPT = PREAMBLE + b"BOX -4.00000,-3.00000 6.00000,7.00000\r\n" + POSTAMBLE  # of POINTS
TWO = b"1,2\n3,4\n"
SCRIPT2 = PREAMBLE + b"BOX -4.00000,-3.00000 6.00000,7.00000\r\nBOX -2.00000,-1.00000 8.00000,9.00000\r\n" + POSTAMBLE
OLD = b"an earlier script\r\n"
ANY = lambda content: None  # noqa: E731  a file the row's own command checks

# Field mode's realistic files, and the bare x,y files holding the same texts.
SURVEY = ("Punkt;Rechtswert;Hochwert;H\u00f6he\r\n"
          "P1;3512345,678;5412345,123;101,5\r\n"
          "P2;3512350,001; 5412340,5 ;102\r\n").encode()
SURVEY_BARE = b"3512345.678,5412345.123\n3512350.001, 5412340.5 \n"
GIS = (b'"id"\t"name"\t"x"\t"y"\n'
       b'1\t"Well\t""North"""\t512345.25\t5401234.5\n'
       b'2\t"Gate, east"\t-512400\t5401300.75\n'
       b'3\t\t1e3\t-0.000005\n')
GIS_BARE = b"512345.25,5401234.5\n-512400,5401300.75\n1e3,-0.000005\n"
SHEET = (b"\xef\xbb\xbfX,Y,Label\r\n"
         b'1.5,-2,"a, b"\r\n'
         b"\r\n"
         b'0.1,40.48663539,"two\r\nlines"\r\n'
         b'-599578.125795,1e-3,""\r\n')
SHEET_BARE = b"1.5,-2\n0.1,40.48663539\n-599578.125795,1e-3\n"

# 300 lines of 10 to about 170 bytes, ended by LF, CR LF and LF CR, so that
# at 128, 1000 and 65536 bytes a block ends inside lines, CR LF pairs and
# numbers.
STRADDLING = b"".join(
    b" " * ((i - 1) % 150) + b"%d.%d,-%d.25e-1" % (i * 7919 % 100003, i, i) + (b"\r\n", b"\n", b"\n\r")[i % 3]
    for i in range(1, 301))

# A tab-separated export without quoting, whose names hold a quote for a
# letter, and its x (column 5) and y (column 4) as bare lines.
PLACES = (b'1\tAlpha\t"ksbr,x\t51.5\t-0.47\n2\tBeta\tUlverston\t54.19\t-3.09\n'
          b'3\tGamma\t"rvin,Irvin\t55.61\t-4.66\n4\tDelta\tDelta\t50.1\t8.6\n')
PLACES_BARE = b"-0.47,51.5\n-3.09,54.19\n-4.66,55.61\n8.6,50.1\n"

# Names outside any one ANSI code page.
GERMAN = "p\u00fcnkte"
LONG_PATH = [f"folder-{i:02d}-of-a-long-path" for i in range(14)]  # 14 * 24 characters
RUSSIAN = "\u0442\u043e\u0447\u043a\u0438"


def svg(points, complete=True):
    """A check that a preview is a whole SVG document with a box for each of
    `points` points, captioned as complete or not."""
    def check(content):
        try:
            root = ElementTree.fromstring(content)
        except ElementTree.ParseError as error:
            return f"not well-formed: {error}"
        rects = len(root.findall(".//{http://www.w3.org/2000/svg}rect"))
        caption = f"{points} point" + ("" if points == 1 else "s")
        if not complete:
            caption += " read before the run failed; the picture is incomplete"
        if rects != points or caption not in "".join(root.itertext()):
            return f"{rects} boxes, text {''.join(root.itertext())[-80:]!r}"
        return None
    return check


def unfinished(ending):
    """A check that a file was cut before its `ending`."""
    return lambda content: "complete" if content.endswith(ending) else None


UNDER_WINE = os.environ.get("CSVTOTAV_UNDER_WINE") == "1"


def on_windows(unix, windows):
    """What csv2tav.exe gives under wine, or the Unix program: on Windows a
    point list's text is read in the ANSI code page (1252 under wine in the C
    locale), and a redirected message is written in it."""
    return windows if UNDER_WINE else unix


def described(message, error):
    """A message of a failed open with the system's words for `error`, which
    csv2tav.exe does not give."""
    if UNDER_WINE:
        return message + "."
    return f"{message} ({os.strerror(error)})."


BLOCKED = "<blocked>"


def NO_QUOTING_HINT(name):  # noqa: N802  a message, like TRY_HELP
    return f"csv2tav: {name}: where the file's quotes are text (it has no quoted fields), read it with --quote none\n"


def writes(below=None, at_least=None):
    """A check of a "syscw: N" line from /proc/PID/io: N write calls, fewer
    than `below` or at least `at_least`."""
    def check(content):
        match = re.fullmatch(rb"syscw:\s*(\d+)\n", content)
        if not match:
            return f"no count of writes: {content!r}"
        count = int(match.group(1))
        if below is not None and count >= below or at_least is not None and count < at_least:
            return f"{count} writes"
        return None
    return check


def usage(problem):
    return "csv2tav: " + problem + TRY_HELP


@dataclasses.dataclass
class Row:
    name: str
    command: str
    status: int
    err: Union[str, "re.Pattern[str]"] = ""
    files: dict = dataclasses.field(default_factory=dict)  # before the run
    after: dict = dataclasses.field(default_factory=dict)  # name: bytes, None, or a check of the bytes
    out: Optional[bytes] = None
    stdin: Optional[bytes] = None
    # Sent once `started` exists, with standard input a pipe kept open, so
    # that the run is waiting for more points; or, where `started` is
    # BLOCKED, once csv2tav catches the signal and sleeps in a system call
    # (opening a FIFO that has no other end).
    signal: Optional[int] = None
    started: str = ""


def converted(name, options, points, boxes):
    """A row that converts `points` with `options` and expects the script of
    the BOX lines `boxes`."""
    return Row(name, f'"$C" {options} p.csv -o p.scr', 0, files={"p.csv": points},
               after={"p.scr": PREAMBLE + boxes + POSTAMBLE})


def rows():
    """The cases."""
    many = b"123456.125,-654321.5\n" * 20000
    return [
        # ---- Small point lists, byte for byte ----
        converted("a point with the decimal point", "--decimal-separator .", b"100,50\n",
                  b"BOX 95.00000,45.00000 105.00000,55.00000\r\n"),
        converted("a point with the decimal comma", "--decimal-separator ,", b"100,50\n",
                  b"BOX 95,00000,45,00000 105,00000,55,00000\r\n"),
        converted("a box size of its own", "--decimal-separator . --size 2.5", b"10.1,-3\n",
                  b"BOX 8.85000,-4.25000 11.35000,-1.75000\r\n"),
        converted("an empty point list", "--decimal-separator .", b"", b""),
        # Any one byte is a decimal separator, those with another role in a
        # line or a number text too; the run reads with them as the
        # step-by-step definition does.
        converted("a blank as the decimal separator", "--decimal-separator ' '", b" 1,5\n",
                  b"BOX -4 00000,0 00000 6 00000,10 00000\r\n"),
        converted("CR as the decimal separator", "--decimal-separator $'\\r'", b"\n5,\r9\n",
                  b"BOX 0\r00000,4\r00000 10\r00000,14\r00000\r\n"),
        Row("LF as the decimal separator",
            '"$C" --decimal-separator $\'\\n\' p.csv -o p.scr', 1,
            "csv2tav: p.csv:2: '' is not a valid floating point value.\n",
            files={"p.csv": b"\n6,\n5\n"}, after={"p.scr": PREAMBLE}),
        Row("a point that is no number",
            '"$C" --decimal-separator . p.csv -o p.scr', 1,
            "csv2tav: p.csv:2: 'x' is not a valid floating point value.\n",
            files={"p.csv": b"1,2\nx,3\n"}, after={"p.scr": SCRIPT[:-len(POSTAMBLE)]}),
        # An empty argument is an empty text, not a missing one.
        Row("an empty box size",
            '"$C" --size "" p.csv -o p.scr', 2, usage("--size: '' is not a valid floating point value"),
            files={"p.csv": POINTS}),

        # ---- Two outputs that are one file, or an output that is an input ----
        Row("the preview named as the box script",
            '"$C" --svg p.scr p.csv', 2,
            usage("the box script of 'p.csv' ('p.scr') and the SVG preview ('p.scr') are one file"),
            files={"p.csv": POINTS, "p.scr": OLD}, after={"p.scr": OLD}),
        Row("the preview named as -o, spelt otherwise",
            '"$C" p.csv -o out.scr --svg ./out.scr', 2,
            usage("the box script of 'p.csv' ('out.scr') and the SVG preview ('./out.scr') are one file"),
            files={"p.csv": POINTS}),
        Row("two point lists, one box script",
            '"$C" a.csv a.txt', 2,
            usage("the box script of 'a.csv' ('a.scr') and the box script of 'a.txt' ('a.scr') are one file"),
            files={"a.csv": POINTS, "a.txt": POINTS, "a.scr": OLD}, after={"a.scr": OLD}),
        Row("a name without extension and the same with one",
            '"$C" pts pts.csv', 2,
            usage("the box script of 'pts' ('pts.scr') and the box script of 'pts.csv' ('pts.scr') are one file"),
            files={"pts": POINTS, "pts.csv": POINTS}),
        Row("a point list named .scr, then the one whose script it would be",
            '"$C" a.scr a.csv', 2,
            usage("the box script of 'a.scr' ('a.scr') is the point list file 'a.scr', which is only read"),
            files={"a.scr": POINTS, "a.csv": POINTS}, after={"a.scr": POINTS}),
        Row("a point list as its own box script",
            '"$C" own.csv -o own.csv', 2,
            usage("the box script of 'own.csv' ('own.csv') is the point list file 'own.csv', which is only read"),
            files={"own.csv": POINTS}, after={"own.csv": POINTS}),
        Row("standard output appending to standard input's file",
            '"$C" - -o - < own.csv >> own.csv', 2,
            usage("the box script of standard input (standard output) is standard input, which is only read"),
            files={"own.csv": POINTS}, after={"own.csv": POINTS}),
        Row("a link to the point list as the box script",
            'ln -s p.csv link.scr && "$C" p.csv -o link.scr', 2,
            usage("the box script of 'p.csv' ('link.scr') is the point list file 'p.csv', which is only read"),
            files={"p.csv": POINTS}, after={"link.scr": POINTS}),
        Row("a dangling link to the preview's name as the box script",
            'ln -s new.svg link.scr && "$C" p.csv -o link.scr --svg new.svg', 2,
            usage("the box script of 'p.csv' ('link.scr') and the SVG preview ('new.svg') are one file"),
            files={"p.csv": POINTS}, after={"link.scr": None, "new.svg": None}),
        Row("the box script and the preview both on standard output",
            '"$C" p.csv -o - --svg /dev/stdout', 2,
            usage("the box script of 'p.csv' (standard output) and the SVG preview ('/dev/stdout') are one file"),
            files={"p.csv": POINTS}, out=b""),
        Row("the null device as point list and as box script",
            '"$C" /dev/null -o /dev/null && "$C" - -o - < /dev/null > /dev/null', 0),
        # Linux counts the write calls of a reaped child into its parent's
        # /proc/PID/io (syscw), so the shell's own count tells csv2tav's: a
        # write per line would be 100,009 for the 100,000 points, blocks of
        # 65536 bytes are 61, and a terminal's lines, 1,009, one each.
        Row("a device that is no terminal gets blocks, not a write per line",
            '"$C" p.csv -o /dev/null && "$C" - -o - < p.csv > /dev/null && grep syscw /proc/$$/io > writes', 0,
            files={"p.csv": POINTS * 100000}, after={"writes": writes(below=1000)}),
        Row("a terminal gets each line at its end",
            "script -qec '\"$C\" p.csv -o /dev/tty && grep syscw /proc/$$/io > writes' /dev/null > /dev/null", 0,
            files={"p.csv": POINTS * 1000}, after={"writes": writes(at_least=1009)}),
        Row("a script named after a device",
            '"$C" /dev/stdin < p.csv', 2,
            usage("'/dev/stdin' is not a regular file, so its box script needs -o"),
            files={"p.csv": POINTS}),
        Row("a script named after a FIFO",
            'mkfifo fifo && "$C" fifo', 2,
            usage("'fifo' is not a regular file, so its box script needs -o"),
            after={"fifo": None}),

        # ---- The preview, drawn from the one reading of the points ----
        Row("a preview of standard input through /dev/stdin",
            'printf "1,2\\n3,4\\n" | "$C" /dev/stdin -o p.scr --svg p.svg', 0,
            after={"p.scr": SCRIPT2, "p.svg": svg(2)}),
        Row("a preview of standard input as -",
            '"$C" - -o p.scr --svg p.svg < two.csv', 0,
            files={"two.csv": TWO}, after={"p.scr": SCRIPT2, "p.svg": svg(2)}),
        Row("a preview of a process substitution",
            '"$C" <(printf "1,2\\n3,4\\n") -o p.scr --svg p.svg', 0,
            after={"p.scr": SCRIPT2, "p.svg": svg(2)}),
        Row("a preview of a named FIFO",
            'mkfifo fifo && { printf "1,2\\n3,4\\n" > fifo & } && "$C" fifo -o p.scr --svg p.svg', 0,
            after={"fifo": None, "p.scr": SCRIPT2, "p.svg": svg(2)}),
        Row("a preview on standard output",
            '"$C" two.csv -o p.scr --svg - > p.svg', 0,
            files={"two.csv": TWO}, after={"p.scr": SCRIPT2, "p.svg": svg(2)}),
        Row("a failed run replaces the earlier preview with what it read",
            '"$C" bad.csv --svg p.svg', 1,
            f"csv2tav: bad.csv:2: 'x' is not a valid floating point value.\n",
            files={"bad.csv": b"1,2\n3,x\n", "p.svg": OLD},
            after={"bad.scr": SCRIPT[:-len(POSTAMBLE)], "p.svg": svg(1, complete=False)}),
        Row("a point list that cannot be opened leaves the earlier preview",
            '"$C" missing.csv --svg p.svg', 1, "csv2tav: missing.csv: File not found.\n",
            files={"p.svg": OLD}, after={"missing.scr": None}),
        Row("a folder as the point list leaves the earlier preview",
            'mkdir d && "$C" d -o x.scr --svg p.svg', 1, "csv2tav: d: " + described("File access denied", 21) + "\n",
            files={"p.svg": OLD}, after={"d": None}),
        # The preview is created only once the script is: then the script
        # is written whole, and the preview's failure told.
        Row("a preview that cannot be created: the script is written all the same",
            '"$C" p.csv --svg missing/p.svg', 1, "csv2tav: missing/p.svg: " + described("Invalid filename", 2) + "\n",
            files={"p.csv": POINTS, "p.scr": OLD}, after={"p.scr": SCRIPT}),
        Row("a box script that is a folder leaves the earlier preview",
            'mkdir d.scr && "$C" p.csv -o d.scr --svg p.svg', 1,
            "csv2tav: d.scr: " + described("File access denied", 21) + "\n",
            files={"p.csv": POINTS, "p.svg": OLD}, after={"d.scr": None}),
        Row("a box script in a missing folder leaves the earlier preview and script",
            '"$C" p.csv -o missing/p.scr --svg p.svg', 1,
            "csv2tav: missing/p.scr: " + described("Invalid filename", 2) + "\n",
            files={"p.csv": POINTS, "p.svg": OLD}),

        # ---- The box size, read before any script is emptied ----
        Row("a box size that is no number, for two point lists",
            '"$C" --size 0x10 k1.csv k2.csv', 2, usage("--size: '0x10' is not a valid floating point value"),
            files={"k1.csv": POINTS, "k2.csv": POINTS, "k1.scr": OLD, "k2.scr": OLD}),
        Row("a box size whose half is beyond the 64-bit range, for standard input",
            '"$C" --size 4e308 - -o k1.scr < k1.csv', 2, usage("--size: Floating point overflow"),
            files={"k1.csv": POINTS, "k1.scr": OLD}),

        # ---- Failures: the file they concern, in plain words ----
        Row("a box script in a folder that does not exist",
            '"$C" p.csv -o missing/x.scr', 1, "csv2tav: missing/x.scr: " + described("Invalid filename", 2) + "\n",
            files={"p.csv": POINTS}),
        Row("a box script that is a folder",
            'mkdir out.scr && "$C" p.csv -o out.scr', 1,
            "csv2tav: out.scr: " + described("File access denied", 21) + "\n",
            files={"p.csv": POINTS}, after={"out.scr": None}),
        Row("a box script that is a loop of symbolic links",
            'ln -s loop loop && "$C" p.csv -o loop', 1, "csv2tav: loop: " + described("Invalid filename", 40) + "\n",
            files={"p.csv": POINTS}, after={"loop": None}),
        Row("a box script on a full disk",
            '"$C" p.csv -o /dev/full', 1,
            f"csv2tav: /dev/full: I/O error 112 "
            "(no room left: the disk is full, or a quota or the file-size limit is reached).\n",
            files={"p.csv": POINTS}),
        Row("a box script another program holds locked",
            """python3 -c 'import fcntl, os, subprocess, sys
held = open("held.scr", "r+")
fcntl.lockf(held, fcntl.LOCK_EX)
sys.exit(subprocess.call([os.environ["C"], "p.csv", "-o", "held.scr"]))'""", 1,
            f"csv2tav: held.scr: I/O error 32 "
            "(the file is in use by another program, or is the point list itself).\n",
            files={"p.csv": POINTS, "held.scr": OLD}),
        Row("a point list that is a socket",
            """python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("sock")' && "$C" sock -o p.scr""", 1,
            f"csv2tav: sock: I/O error -6 ({os.strerror(6)}).\n", after={"sock": None}),
        # Standard output's is ended quietly, as a filter (below).
        Row("a FIFO's reader that goes away early: told",
            'mkfifo f && { head -c 1 f > /dev/null & } && "$C" many.csv -o f', 1,
            f"csv2tav: f: I/O error 232 "
            "(the program reading the output has gone).\n",
            files={"many.csv": many}, after={"f": None}),
        Row("a file-size limit in a batch: reported like a full disk, the batch goes on",
            'ulimit -f 64 && "$C" big.csv p.csv', 1,
            f"csv2tav: big.scr: I/O error 112 "
            "(no room left: the disk is full, or a quota or the file-size limit is reached).\n",
            files={"big.csv": POINTS * 6000, "p.csv": POINTS},
            after={"big.scr": lambda content: None if len(content) == 65536 and SCRIPT.startswith(content[:100])
                   else f"{len(content)} bytes", "p.scr": SCRIPT}),
        Row("--help and --version on a full disk",
            '"$C" --version > /dev/full; "$C" --help > /dev/full', 1,
            2 * "csv2tav: standard output: I/O error 112 "
                "(no room left: the disk is full, or a quota or the file-size limit is reached).\n"),
        Row("a failed last write while the run is failing: both told, the script's first",
            'ulimit -f 20 && "$C" fb2.csv -o x.scr', 1,
            "csv2tav: x.scr: I/O error 112 "
            "(no room left: the disk is full, or a quota or the file-size limit is reached).\n"
            "csv2tav: fb2.csv:1001: 'bad' is not a valid floating point value.\n",
            files={"fb2.csv": POINTS * 1000 + b"bad,line\n"},
            after={"x.scr": lambda content: None if len(content) == 20480 and content == (
                PREAMBLE + b"BOX -4.00000,-3.00000 6.00000,7.00000\r\n" * 1000)[:20480] else f"{len(content)} bytes"}),
        # A standard stream closed at start is /dev/null, unusable: no file
        # opened later takes its number.
        Row("standard input closed",
            '"$C" - -o p.scr --svg p.svg <&-', 1, f"csv2tav: standard input: I/O error -9 ({os.strerror(9)}).\n",
            files={"p.svg": OLD}),
        Row("standard output closed",
            '"$C" p.csv -o - >&-', 1, f"csv2tav: standard output: I/O error -9 ({os.strerror(9)}).\n",
            files={"p.csv": POINTS}),
        Row("standard error closed: the failure is told nowhere, the preview stays a picture",
            '"$C" bad.csv --svg p.svg 2>&-', 1,
            files={"bad.csv": b"1,2\n3,x\n"},
            after={"bad.scr": SCRIPT[:-len(POSTAMBLE)], "p.svg": svg(1, complete=False)}),
        Row("a point list line that would retitle and clear the terminal",
            '"$C" esc.csv', 1,
            "csv2tav: esc.csv:1: '\\x1B]0;owned\\x07\\x1B[2J"
            + on_windows("\\xC2\\x9B2J caf\u00e9", "\u00c2\u203a2J caf\u00c3\u00a9")
            + "' is not a valid floating point value.\n",
            files={"esc.csv": b"\x1b]0;owned\x07\x1b[2J\xc2\x9b2J caf\xc3\xa9,1\n"},
            after={"esc.scr": PREAMBLE}),
        Row("a byte-order mark read as a bare line: shown, with a hint",
            '"$C" bom.csv', 1,
            "csv2tav: bom.csv:1: '" + on_windows("\\u{FEFF}", "\u00ef\u00bb\u00bf")
            + "12.5' is not a valid floating point value.\n"
            "csv2tav: bom.csv: the file starts with a byte-order mark, which field mode drops: "
            "add --header if its first line names the columns, else --columns 1,2\n",
            files={"bom.csv": b"\xef\xbb\xbf12.5,3\n"}, after={"bom.scr": PREAMBLE}),
        # Where "," is the decimal separator, the default field separator is
        # refused: the hint names one that works, and it does.
        Row("a byte-order mark under a decimal comma: the hint names a field separator",
            '"$C" --decimal-separator , bom.csv; [ $? = 1 ] && "$C" --decimal-separator , --field-separator ";" bom.csv',
            0, re.compile(re.escape("csv2tav: bom.csv:1: '") + ".+" + re.escape(
                "12' is not a valid floating point value.\n"
                "csv2tav: bom.csv: the file starts with a byte-order mark, which field mode drops: "
                "add --field-separator \";\" --header if its first line names the columns, "
                "else --field-separator \";\"\n")),
            files={"bom.csv": b"\xef\xbb\xbf12,5;3\n"},
            after={"bom.scr": PREAMBLE + b"BOX 7,50000,-2,00000 17,50000,8,00000\r\n" + POSTAMBLE}),
        Row("a header with a second byte-order mark and a right-to-left override",
            '"$C" --columns Easting,Northing marks.csv', 2,
            usage("'marks.csv': no column is named 'Easting' or 'Northing' (the header's names: "
                  + on_windows("'\\u{FEFF}Easting', 'North\\u{202E}gni')",
                               "'\u00ef\u00bb\u00bfEasting', 'North\u00e2\u20ac\u00aegni')")),
            files={"marks.csv": "\ufeff\ufeffEasting,North\u202egni\n1,2\n".encode()}),
        Row("file names with control bytes and others not UTF-8",
            """"$C" $'\\e[2J.csv' $'caf\\xc3\\xa9\\xff.csv'""", 1,
            "csv2tav: \\x1B[2J.csv: File not found.\ncsv2tav: caf\u00e9\\xFF.csv: File not found.\n"),
        Row("a colour text beyond ASCII: its bytes, as given",
            '"$C" --color \'\u00e9\' p.csv -o out.scr', 0, files={"p.csv": POINTS},
            after={"out.scr": SCRIPT.replace(b"COLOR 72", b"COLOR \xc3\xa9")}),
        Row("a colour text that would add a line to the script",
            '"$C" p.csv --color $\'72\\r\\nERASE ALL\'', 2,
            usage("--color cannot hold a control byte (below 32), but holds byte 13 (CR)"),
            files={"p.csv": POINTS}),
        Row("a usage error told to a closed pipe: exit status 2, not SIGPIPE",
            """python3 -c 'import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
sys.exit(subprocess.call([os.environ["C"], "--no-such-option"], stderr=writer))'""", 2),
        Row("an unknown option with control bytes",
            """"$C" $'--\\e]0;x\\a' p.csv""", 2, usage("unknown option '--\\x1B]0;x\\x07'"),
            files={"p.csv": POINTS}),

        # ---- Field mode: each realistic file gives its bare x,y file's script ----
        Row("a survey export: a header, \";\" and decimal commas",
            '"$C" --decimal-separator , --field-separator ";" --header --columns 2,3 survey.csv'
            ' && "$C" bare.csv && tr . , < bare.scr | cmp - survey.scr',
            0, files={"survey.csv": SURVEY, "bare.csv": SURVEY_BARE}, after={"survey.scr": ANY, "bare.scr": ANY}),
        Row("a GIS export from standard input: tabs, quoted names holding them, columns by name",
            '"$C" --field-separator tab --columns x,y - -o gis.scr --svg gis.svg < gis.txt'
            ' && "$C" bare.csv && cmp gis.scr bare.scr',
            0, files={"gis.txt": GIS, "bare.csv": GIS_BARE},
            after={"gis.scr": ANY, "gis.svg": svg(3), "bare.scr": ANY}),
        Row("spreadsheet exports in a batch: a byte-order mark, CR LF, a quoted line end",
            '"$C" --header --block-size 1 sheet.csv sheet2.csv && "$C" bare.csv'
            ' && cmp sheet.scr bare.scr && cmp sheet2.scr bare.scr',
            0, files={"sheet.csv": SHEET, "sheet2.csv": SHEET, "bare.csv": SHEET_BARE},
            after={"sheet.scr": ANY, "sheet2.scr": ANY, "bare.scr": ANY}),
        Row("a column name that one file of a batch lacks: nothing is touched",
            '"$C" --columns Rechtswert,Hochwert --field-separator ";" --decimal-separator , survey.csv other.csv', 2,
            usage("'other.csv': no column is named 'Rechtswert' or 'Hochwert' "
                  "(the header's names: 'Punkt', 'X', 'Y', 'H')"),
            files={"survey.csv": SURVEY, "other.csv": b"Punkt;X;Y;H\n", "survey.scr": OLD}),
        Row("a column name missing from standard input's header fails its run, touching no output",
            '"$C" --columns x,Nord --field-separator tab - -o gis.scr --svg gis.svg < gis.txt', 1,
            "csv2tav: standard input:1: No column is named 'Nord' "
            "(the header's names: 'id', 'name', 'x', 'y').\n",
            files={"gis.txt": GIS, "gis.scr": OLD, "gis.svg": OLD}),
        Row("column names and an empty file: no header can hold them",
            '"$C" --columns x,y empty.csv', 2,
            usage("'empty.csv': no column is named 'x' or 'y' (the file has no header line)"),
            files={"empty.csv": b"\r\n\n", "empty.scr": OLD}),
        Row("column names and an empty stream",
            '"$C" --columns 1,y - -o o.scr < /dev/null', 1,
            "csv2tav: standard input: No column is named 'y' (the file has no header line).\n",
            files={"o.scr": OLD}),
        Row("the field separator is the decimal separator",
            '"$C" --decimal-separator , --header sheet.csv', 2,
            usage("the field separator and the decimal separator are both ','; "
                  "set one apart with --field-separator or --decimal-separator"),
            files={"sheet.csv": SHEET, "sheet.scr": OLD}),
        Row("a line with fewer fields than a column asked for",
            '"$C" --field-separator ";" --columns 2,3 short.csv', 1,
            "csv2tav: short.csv:3: The line has 2 fields, but y is column 3.\n",
            files={"short.csv": b"P1;1;2\n\nP2;3\nP3;4;5\n"},
            after={"short.scr": SCRIPT[:-len(POSTAMBLE)]}),
        Row("an old Mac export: a CR alone ends each line",
            '"$C" --field-separator , - -o mac.scr < mac.csv && "$C" bare.csv && cmp mac.scr bare.scr',
            0, files={"mac.csv": b"1,2\r3,4\r5,6\r", "bare.csv": b"1,2\n3,4\n5,6\n"},
            after={"mac.scr": ANY, "bare.scr": ANY}),
        Row("a quote left open",
            '"$C" --header open.csv', 1,
            "csv2tav: open.csv:3: Quoted field not closed by the end of the data.\n" + NO_QUOTING_HINT("open.csv"),
            files={"open.csv": b"x,y,name\n1,2,a\n3,4,\"b\n5,6,c\n"},
            after={"open.scr": SCRIPT[:-len(POSTAMBLE)]}),
        Row("a file whose quotes are letters: refused where the first quote closes, not merged",
            '"$C" --field-separator tab --columns 5,4 places.tsv', 1,
            "csv2tav: places.tsv:3: The quote opened on line 1 closes before 'r', "
            "not at a field separator or a line end.\n" + NO_QUOTING_HINT("places.tsv"),
            files={"places.tsv": PLACES}, after={"places.scr": PREAMBLE}),
        Row("a file whose quotes are letters, read with --quote none",
            '"$C" --field-separator tab --columns 5,4 --quote none places.tsv && "$C" bare.csv'
            ' && cmp places.scr bare.scr',
            0, files={"places.tsv": PLACES, "bare.csv": PLACES_BARE}, after={"places.scr": ANY, "bare.scr": ANY}),
        Row("a CR alone inside quotes counts as a line, as outside them",
            "printf 'x,y,n\\r1,2,\"a\\rb\"\\r3,oops,c\\r' | \"$C\" --header - -o o.scr", 1,
            "csv2tav: standard input:4: 'oops' is not a valid floating point value.\n",
            after={"o.scr": SCRIPT[:-len(POSTAMBLE)]}),
        Row("bytes after a closing quote",
            '"$C" --header q.csv', 1,
            "csv2tav: q.csv:3: The quote opened on line 3 closes before 'x', "
            "not at a field separator or a line end.\n" + NO_QUOTING_HINT("q.csv"),
            files={"q.csv": b'x,y\n1,2\n"3"x,4\n'}, after={"q.scr": SCRIPT[:-len(POSTAMBLE)]}),

        # ---- Batches: every file converted that can be, each failure told ----
        *[Row(f"a usage error writes nothing: {arguments or 'no point list'}",
              f'"$C" --decimal-separator . {arguments}', 2,
              re.compile(r"csv2tav: [^\n]+" + re.escape(TRY_HELP)),
              files={"a.csv": POINTS})
          for arguments in ("--no-such-option a.csv", "a.csv b.csv -o x.scr", "-", "a.csv --block-size 0", "")],
        Row("three point lists, the second bad, and a missing one",
            '"$C" --decimal-separator . --size 1 first.csv second.csv third missing.csv', 1,
            "csv2tav: second.csv:2: 'abc' is not a valid floating point value.\n"
            "csv2tav: missing.csv: File not found.\n",
            files={"first.csv": b"100,50\n", "second.csv": b"1,2\n3,abc\n5,6\n", "third": b"-2.5,0\r\n"},
            after={"first.scr": PREAMBLE + b"BOX 99.50000,49.50000 100.50000,50.50000\r\n" + POSTAMBLE,
                   "second.scr": PREAMBLE + b"BOX 0.50000,1.50000 1.50000,2.50000\r\n",
                   "third.scr": PREAMBLE + b"BOX -3.00000,-0.50000 -2.00000,0.50000\r\n" + POSTAMBLE,
                   "missing.scr": None},
            out=b""),
        Row("lines, line ends and numbers across block boundaries: the same script at every block size",
            'for size in 128 1000 65536; do "$C" --block-size $size p.csv -o $size.scr || exit; done'
            ' && cmp 128.scr 1000.scr && cmp 128.scr 65536.scr',
            0, files={"p.csv": STRADDLING},
            # 92 bytes of fixed lines and 300 BOX lines of at least 40 bytes.
            after={"128.scr": lambda content: None if len(content) >= 12092 else f"{len(content)} bytes",
                   "1000.scr": ANY, "65536.scr": ANY}),
        Row("standard input to standard output: the bytes of the script beside the point list",
            '"$C" p.csv && "$C" - -o - < p.csv > piped.scr && cmp p.scr piped.scr',
            0, files={"p.csv": b"100,50\n1.5,2.25\n"}, after={"p.scr": ANY, "piped.scr": ANY}),
        # Outside ASCII, and outside any one ANSI code page.
        Row("names outside ASCII name their own files and stand in the messages byte for byte",
            f'LC_ALL=C.UTF-8 "$C" --decimal-separator . {GERMAN}.csv {RUSSIAN}.csv', 1,
            "csv2tav: " + on_windows(RUSSIAN, "".join(f"\\u{{{ord(c):04X}}}" for c in RUSSIAN))
            + ".csv:2: 'x' is not a valid floating point value.\n",
            files={f"{GERMAN}.csv": b"100,50\n", f"{RUSSIAN}.csv": b"1,2\n3,x\n"},
            after={f"{GERMAN}.scr": PREAMBLE + b"BOX 95.00000,45.00000 105.00000,55.00000\r\n" + POSTAMBLE,
                   f"{RUSSIAN}.scr": SCRIPT[:-len(POSTAMBLE)]}),
        Row("/? prints the help, as Windows programs do, in lines that end in CR LF",
            '"$C" /? > help.txt', 0,
            after={"help.txt": lambda content: None if content.startswith(b"Usage: csv2tav [options] POINTS...\r\n")
                   and content.count(b"\n") == content.count(b"\r\n") else f"holds {content[:80]!r}"}),
        # The user's characters: a point list's text as the system reads it,
        # a redirected message as the system's programs write it.
        Row("a point list's own text in a message",
            '"$C" k.csv', 1,
            "csv2tav: k.csv:1: '" + on_windows("K\\xE9", "K\u00e9") + "' is not a valid floating point value.\n",
            files={"k.csv": b"K\xe9,1\n"}, after={"k.scr": PREAMBLE}),
        Row("a box size beyond ASCII is shown as typed",
            'LC_ALL=C.UTF-8 "$C" --size 1\u00e4 p.csv', 2,
            usage("--size: '1\u00e4' is not a valid floating point value"), files={"p.csv": POINTS}),
        Row("a message redirected to a file",
            'LC_ALL=C.UTF-8 "$C" "kaputt \u00e9.csv" 2> fehler.txt', 1,
            after={"fehler.txt": ("csv2tav: kaputt \u00e9.csv: File not found." + on_windows("\n", "\r\n"))
                   .encode(on_windows("utf-8", "cp1252"))}),
        Row("a column name typed as it shows, and a header in the code page",
            'LC_ALL=C.UTF-8 "$C" --field-separator ";" --columns Rechtswert,Hoehe d.csv; [ $? = 2 ]'
            ' && LC_ALL=C.UTF-8 "$C" --field-separator ";" --columns Rechtswert,H\u00f6he d.csv', 0,
            usage("'d.csv': no column is named 'Hoehe' (the header's names: 'Rechtswert', 'H\u00f6he')"),
            files={"d.csv": b"Rechtswert;H\xf6he\r\n1;2\r\n"}, after={"d.scr": SCRIPT}),
        Row("the version's lines end as the system's text files' do",
            '"$C" --version > version.txt', 0,
            after={"version.txt": lambda content: None if content.count(b"\n") == 2
                   and content.count(b"\r\n") == on_windows(0, 2) else f"holds {content!r}"}),
        Row("the default script of a point list in a folder written with a backslash goes beside it",
            '"$C" --decimal-separator . \'v1.2\\points\'', 0,
            files={"v1.2/points": POINTS}, after={"v1.2/points.scr": SCRIPT}),
        Row("names typed with backslashes stand in messages as typed",
            '"$C" \'v1.2\\missing.csv\'; "$C" \'v1.2\\p.csv\' \'v1.2\\p.txt\'', 2,
            "csv2tav: v1.2\\missing.csv: File not found.\n"
            + usage("the box script of 'v1.2\\p.csv' ('v1.2\\p.scr') and the box script of 'v1.2\\p.txt'"
                    " ('v1.2\\p.scr') are one file"),
            files={"v1.2/p.csv": POINTS, "v1.2/p.txt": POINTS}),
        Row("a separator of the ANSI code page beyond ASCII",
            'LC_ALL=C.UTF-8 "$C" --field-separator \u00a7 f.csv && LC_ALL=C.UTF-8 "$C" --decimal-separator=\u00a7 d.csv',
            0, files={"f.csv": b"1\xa72\n", "d.csv": b"1\xa70,2\xa70\n"},
            after={"f.scr": SCRIPT, "d.scr": SCRIPT.replace(b".00000", b"\xa700000")}),
        Row("the default script of a name that ends in a dot is named after the file opened",
            '"$C" --decimal-separator . simple.csv.', 0, files={"simple.csv": POINTS}, after={"simple.scr": SCRIPT}),
        # Beyond MAX_PATH (260 characters) even without the folder it runs in.
        Row("a point list and its script in a path of over 300 characters",
            '"$C" --decimal-separator . \'' + "\\".join(LONG_PATH) + '\\p.csv\'', 0,
            files={"/".join(LONG_PATH) + "/p.csv": POINTS}, after={"/".join(LONG_PATH) + "/p.scr": SCRIPT}),

        # ---- Every message bounded: 240 bytes after "csv2tav: " ----
        # (20,000 bytes: a Windows command line holds at most 32,767.)
        Row("an unknown option of 20,000 bytes: its start and end",
            '"$C" "--$(head -c 20000 /dev/zero | tr "\\0" x)"', 2,
            usage("unknown option '--" + "x" * 82 + "[...]" + "x" * 99 + "'")),

        # ---- A locale that is named but not installed: said once ----
        Row("a locale that is not installed: warned once, '.' used",
            'env -u LC_ALL -u LC_NUMERIC LANG=xx_NOWHERE "$C" p.csv q.csv', 0,
            "csv2tav: warning: the locale xx_NOWHERE (LANG) is not installed: the decimal separator is '.' "
            "(--decimal-separator gives another)\n",
            files={"p.csv": POINTS, "q.csv": POINTS}, after={"p.scr": SCRIPT, "q.scr": SCRIPT}),
        Row("a locale that is not installed, a separator given: nothing said",
            'env -u LC_ALL LC_NUMERIC=xx_NOWHERE "$C" --decimal-separator . p.csv', 0,
            files={"p.csv": POINTS}, after={"p.scr": SCRIPT}),

        # ---- Standard output's reader gone: ended quietly, as a filter ----
        Row("standard output's reader gone: killed by SIGPIPE, nothing said",
            '"$C" many.csv -o - | head -c100 > /dev/null; echo "${PIPESTATUS[0]}" > status.txt', 0,
            files={"many.csv": many}, after={"status.txt": b"141\n"}),
        Row("standard output's reader gone with SIGPIPE ignored: status 141, nothing said",
            'trap "" PIPE; "$C" many.csv -o - | head -c100 > /dev/null; echo "${PIPESTATUS[0]}" > status.txt', 0,
            files={"many.csv": many}, after={"status.txt": b"141\n"}),
        Row("a preview on standard output whose reader is gone: quiet, the script whole",
            '"$C" many.csv -o p.scr --svg - | head -c100 > /dev/null; echo "${PIPESTATUS[0]}" > status.txt', 0,
            files={"many.csv": many}, after={"status.txt": b"141\n",
                   "p.scr": lambda content: None if content.endswith(POSTAMBLE) else "cut short"}),

        # ---- Interrupted: said, with the exit status of the signal ----
        Row("SIGINT during a run",
            'exec "$C" - -o p.scr', 130, "csv2tav: standard input: interrupted; the script is incomplete\n",
            signal=signal.SIGINT, started="p.scr",
            after={"p.scr": unfinished(POSTAMBLE)}),
        Row("SIGINT while opening a FIFO with no writer: nothing touched",
            'mkfifo fifo && exec "$C" fifo -o p.scr', 130, "csv2tav: interrupted before p.scr was created\n",
            signal=signal.SIGINT, started=BLOCKED, after={"fifo": None}),
        Row("SIGINT while opening a box script FIFO with no reader: the earlier preview stays",
            'mkfifo fifo && exec "$C" p.csv -o fifo --svg p.svg', 130,
            "csv2tav: p.csv: interrupted while opening fifo for writing; p.svg is as it was\n",
            signal=signal.SIGINT, started=BLOCKED, files={"p.csv": POINTS, "p.svg": OLD}, after={"fifo": None}),
        # The preview comes after the script, which is created by then.
        Row("SIGTERM while opening a preview FIFO with no reader: the script told incomplete",
            'mkfifo p.svg && exec "$C" p.csv --svg p.svg', 143,
            "csv2tav: p.csv: interrupted while opening p.svg for writing; the script is incomplete\n",
            signal=signal.SIGTERM, started=BLOCKED, files={"p.csv": POINTS, "p.scr": OLD},
            after={"p.svg": None, "p.scr": unfinished(POSTAMBLE)}),
        # The picture is written beside its name (".p.svg.XXXXXX") and moved
        # into place once whole: an interrupt removes it.
        Row("SIGTERM during a run with a preview",
            'exec "$C" - -o p.scr --svg p.svg', 143,
            "csv2tav: standard input: interrupted; the script is incomplete; p.svg was not created\n",
            signal=signal.SIGTERM, started=".p.svg.*",
            after={"p.scr": unfinished(POSTAMBLE), "p.svg": None}),
        Row("SIGINT during a run with an earlier preview: it stays as it was",
            'exec "$C" - -o p.scr --svg p.svg', 130,
            "csv2tav: standard input: interrupted; the script is incomplete; p.svg is as it was\n",
            signal=signal.SIGINT, started=".p.svg.*",
            files={"p.svg": OLD}, after={"p.scr": unfinished(POSTAMBLE)}),
        Row("SIGINT while opening a point list FIFO: the earlier preview is said to be as it was",
            'mkfifo fifo && exec "$C" fifo -o p.scr --svg p.svg', 130,
            "csv2tav: interrupted before p.scr was created; p.svg is as it was\n",
            signal=signal.SIGINT, started=BLOCKED, files={"p.svg": OLD}, after={"fifo": None}),
        Row("a preview through a link is written through it, not beside it",
            'ln -s real.svg p.svg && "$C" p.csv --svg p.svg && test -L p.svg', 0,
            files={"p.csv": POINTS, "real.svg": OLD}, after={"p.svg": svg(1), "real.svg": svg(1), "p.scr": SCRIPT}),
        Row("a preview moved into place keeps the earlier picture's permissions",
            'chmod 600 p.svg && "$C" p.csv --svg p.svg && stat -c %a p.svg > mode.txt', 0,
            files={"p.csv": POINTS, "p.svg": OLD}, after={"p.svg": svg(1), "p.scr": SCRIPT, "mode.txt": b"600\n"}),
        Row("a preview to a FIFO is written there, not beside it",
            'mkfifo p.svg && { cat p.svg > seen.svg & } && "$C" p.csv --svg p.svg && wait', 0,
            files={"p.csv": POINTS}, after={"p.svg": None, "p.scr": SCRIPT, "seen.svg": svg(1)}),
    ]


# Rows that stand on Unix itself (its device files, links, FIFOs, sockets,
# locks, limits, descriptors and signals), which csv2tav.exe under wine meets
# only through wine's translation: skipped there, with the reason. (The
# Windows build's own refusals are checked by its unit tests.)
NOT_UNDER_WINE = {
    "standard output appending to standard input's file":
        "wine tells no identity of a file a Unix shell opened",
    "a dangling link to the preview's name as the box script": "Unix symbolic links",
    "the box script and the preview both on standard output": "/dev/stdout is a Unix name",
    "a preview of standard input through /dev/stdin": "/dev/stdin is a Unix name",
    "a preview of a process substitution": "/dev/fd is Unix's",
    "a preview of a named FIFO": "Unix FIFOs",
    "a box script another program holds locked": "Unix locks; Windows share modes are tested apart",
    "a point list that is a socket": "Unix sockets",
    "a file-size limit in a batch: reported like a full disk, the batch goes on": "Unix resource limits",
    "standard input closed": "Unix descriptors",
    "the null device as point list and as box script": "/dev/null is a Unix name",
    "a device that is no terminal gets blocks, not a write per line": "Linux's /proc counts the writes",
    "a terminal gets each line at its end": "Unix terminals; Linux's /proc counts the writes",
    "a box script that is a loop of symbolic links": "Unix symbolic links",
    "a colour text beyond ASCII: its bytes, as given":
        "csv2tav.exe writes the colour in the ANSI code page (its unit test checks that)",
    "standard output closed": "Unix descriptors",
    "standard error closed: the failure is told nowhere, the preview stays a picture": "Unix descriptors",
    "a failed last write while the run is failing: both told, the script's first": "Unix resource limits",
    "file names with control bytes and others not UTF-8":
        "Windows names take no control characters, and wine converts arguments from the Unix locale",
    "SIGINT during a run": "Unix signals; Windows has console control events",
    "SIGTERM during a run with a preview": "Unix signals; Windows has console control events",
    "SIGINT during a run with an earlier preview: it stays as it was": "Unix signals; Windows has console control events",
    "SIGINT while opening a point list FIFO: the earlier preview is said to be as it was": "Unix signals and FIFOs",
    "a preview to a FIFO is written there, not beside it": "Unix FIFOs",
    "a FIFO's reader that goes away early: told": "Unix FIFOs",
    "a locale that is not installed: warned once, '.' used": "Unix locales; the Windows user locale always exists",
    "a preview through a link is written through it, not beside it": "Unix symbolic links",
    "a preview moved into place keeps the earlier picture's permissions": "Unix permissions",
    "SIGINT while opening a FIFO with no writer: nothing touched": "Unix signals and FIFOs",
    "SIGTERM while opening a preview FIFO with no reader: the script told incomplete": "Unix signals and FIFOs",
    "SIGINT while opening a box script FIFO with no reader: the earlier preview stays": "Unix signals and FIFOs",
}


# Rows that stand on Windows' own names: skipped on Unix, with the reason.
ONLY_UNDER_WINE = {
    "the default script of a point list in a folder written with a backslash goes beside it":
        "a backslash is no folder separator on Unix",
    "/? prints the help, as Windows programs do, in lines that end in CR LF": "/? is a file name on Unix",
    "a column name typed as it shows, and a header in the code page":
        "a header's bytes are matched as they are on Unix, and these are not UTF-8",
    "names typed with backslashes stand in messages as typed": "a backslash is no folder separator on Unix",
    "a separator of the ANSI code page beyond ASCII": "a separator is one byte of the argument on Unix",
    "the default script of a name that ends in a dot is named after the file opened":
        "a final dot is part of the name on Unix",
    "a point list and its script in a path of over 300 characters": "a backslash is no folder separator on Unix",
}


def read(path):
    with open(path, "rb") as file:
        return file.read()


def started(row, folder, pid, csv2tav):
    if row.started != BLOCKED:
        return bool(glob.glob(os.path.join(folder, row.started), include_hidden=True))
    # csv2tav itself (bash, before its exec, catches the signal too).
    try:
        if os.readlink(f"/proc/{pid}/exe") != os.path.realpath(csv2tav):
            return False
        with open(f"/proc/{pid}/status") as status:
            fields = dict(line.split(":\t", 1) for line in status if ":\t" in line)
    except OSError:
        return False
    caught = int(fields.get("SigCgt", "0"), 16) >> (row.signal - 1) & 1
    return caught and fields.get("State", "").startswith("S")


def interrupt(row, folder, environment):
    with subprocess.Popen(["bash", "-c", row.command], cwd=folder, env=environment, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
        process.stdin.write(POINTS * 1000)
        process.stdin.flush()
        deadline = time.monotonic() + 60
        while not started(row, folder, process.pid, environment["C"]) and time.monotonic() < deadline:
            time.sleep(0.01)
        if row.started != BLOCKED:
            # The file appears as it is opened, a moment before csv2tav
            # counts it as its own; the points still queued keep the run
            # going meanwhile.
            time.sleep(0.2)
        process.send_signal(row.signal)
        try:
            out, err = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()  # else leaving the with statement waits for it
            raise
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def run_row(csv2tav, folder, row):
    """The row's failures, as texts; none when it passes."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, content in row.files.items():
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as file:
            file.write(content)
    # The C locale: "." as the decimal separator.
    environment = dict(os.environ, C=csv2tav, LC_ALL="C")
    try:
        if row.signal is None:
            result = subprocess.run(["bash", "-c", row.command], cwd=folder, env=environment, input=row.stdin,
                                    stdin=None if row.stdin is not None else subprocess.DEVNULL,
                                    capture_output=True, timeout=60, check=False)
        else:
            result = interrupt(row, folder, environment)
    except subprocess.TimeoutExpired:
        return ["no end within 60 s"]
    problems = []
    err = result.stderr.decode(on_windows("utf-8", "cp1252"), "surrogateescape")
    if UNDER_WINE:
        # A Windows program's text ends its lines in CR LF.
        if err.count("\n") != err.count("\r\n"):
            problems.append(f"standard error has lines without CR LF: {err!r}")
        err = err.replace("\r\n", "\n")
    if result.returncode != row.status:
        problems.append(f"exit status {result.returncode}, not {row.status}")
    if isinstance(row.err, str) and err != row.err or not isinstance(row.err, str) and not row.err.fullmatch(err):
        problems.append(f"standard error\n  {err!r}\nnot\n  {row.err!r}")
    if row.out is not None and result.stdout != row.out:
        problems.append(f"standard output {result.stdout[:200]!r}")
    expectations = {**row.files, **row.after}
    for name, expected in expectations.items():
        path = os.path.join(folder, name)
        if expected is None:
            if os.path.isfile(path):
                problems.append(f"{name} exists")
        elif not os.path.exists(path):
            problems.append(f"{name} does not exist")
        elif callable(expected):
            problem = expected(read(path))
            if problem:
                problems.append(f"{name}: {problem}")
        elif read(path) != expected:
            problems.append(f"{name} holds {read(path)[:300]!r}")
    named = {name.split("/")[0] for name in expectations}
    unexpected = sorted(set(os.listdir(folder)) - named)
    if unexpected:
        problems.append(f"files appeared: {unexpected}")
    return problems


# Rows that csv2tav.js under node cannot meet: Emscripten's file layer goes
# through node's fs, and its C library has no signals. Skipped there, with
# the reason. (The command line, the run and the messages are the same
# code; the WebAssembly build's other rows and tests check them.)
NOT_UNDER_NODE = {
    "a preview of a process substitution": "node's fs opens /dev/fd names anew",
    "a preview of a named FIFO": "node's fs opens FIFOs as files",
    "a box script that is a loop of symbolic links": "node's fs resolves links itself",
    "a box script another program holds locked": "no file locks (F_OFD_SETLK fails)",
    "a point list that is a socket": "node's fs opens no sockets",
    "standard input closed": "node holds descriptors 0 to 2 itself",
    "standard output closed": "node holds descriptors 0 to 2 itself",
    "a device that is no terminal gets blocks, not a write per line": "node's own writes count with csv2tav's",
    "a terminal gets each line at its end": "node's own writes count with csv2tav's",
    "file names with control bytes and others not UTF-8": "node's fs takes names as UTF-8 text",
    "SIGINT during a run": "no signal handlers: node ends on the signal",
    "SIGINT while opening a FIFO with no writer: nothing touched": "no signal handlers: node ends on the signal",
    "SIGTERM while opening a preview FIFO with no reader: the script told incomplete":
        "no signal handlers: node ends on the signal",
    "SIGINT while opening a box script FIFO with no reader: the earlier preview stays":
        "no signal handlers: node ends on the signal",
    "SIGTERM during a run with a preview": "no signal handlers: node ends on the signal",
    "SIGINT during a run with an earlier preview: it stays as it was": "no signal handlers: node ends on the signal",
    "SIGINT while opening a point list FIFO: the earlier preview is said to be as it was":
        "no signal handlers: node ends on the signal",
    "a preview to a FIFO is written there, not beside it": "node's fs opens FIFOs as files",
    "a FIFO's reader that goes away early: told": "node's fs opens FIFOs as files",
    "a locale that is not installed: warned once, '.' used": "Emscripten's C library has the C locale alone",
}


def main():
    csv2tav, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    under_wine = os.environ.get("CSVTOTAV_UNDER_WINE") == "1"
    failed = 0
    table = rows()
    under_node = os.environ.get("CSVTOTAV_UNDER_NODE") == "1"
    skips = NOT_UNDER_WINE if under_wine else ONLY_UNDER_WINE
    skipped = [row for row in table if row.name in skips]
    for row in skipped:
        print(f"skipped {'under wine' if under_wine else 'on Unix'}: {row.name} ({skips[row.name]})")
    for row in table:
        if under_node and row.name in NOT_UNDER_NODE and row not in skipped:
            skipped.append(row)
            print(f"skipped under node: {row.name} ({NOT_UNDER_NODE[row.name]})")
    for number, row in enumerate(table):
        if row in skipped:
            continue
        problems = run_row(csv2tav, os.path.join(work, str(number)), row)
        if problems:
            failed += 1
            print(f"FAIL {row.name}:\n  " + "\n  ".join(problems))
    if failed:
        sys.exit(f"{failed} of {len(table)} cases failed")
    print(f"{len(table) - len(skipped)} cases passed" + (f", {len(skipped)} skipped" if skipped else ""))


main()
