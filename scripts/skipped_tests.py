"""Lists every skipped test of the test command's trees, with its reason, so
that a skip caused by a fault of the machine's setup (a locale missing, a
tool not installed) shows at the end of a long run instead of passing as
success.

Usage: skipped_tests.py RESULTS...   (CTest's JUnit files, one per tree,
named after the tree)

A test CTest counts as skipped (GoogleTest's GTEST_SKIP, an exit status 77)
gives the words GoogleTest prints after "Skipped", or else its output's last
line; the rows csv2tav_cases.py skips inside a test that passed ("skipped
under wine: ...") are listed too.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree


def reason(output, fallback):
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for i, line in enumerate(lines):
        if re.search(r": Skipped$", line) or line == "Skipped":
            words = []
            for following in lines[i + 1:]:
                if following.startswith("[  SKIPPED ]"):
                    break
                words.append(following)
            if words:
                return " ".join(words)
    return lines[-1] if lines else fallback


def main():
    count = 0
    for path in sys.argv[1:]:
        tree = os.path.splitext(os.path.basename(path))[0]
        try:
            suite = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError) as error:
            print(f"{tree}: no results ({error})")
            continue
        for case in suite.iter("testcase"):
            output = case.findtext("system-out") or ""
            skipped = case.find("skipped")
            if skipped is not None:
                count += 1
                print(f"{tree}: {case.get('name')}: {reason(output, skipped.get('message', ''))}")
            for line in output.splitlines():
                if line.startswith("skipped "):
                    count += 1
                    print(f"{tree}: {case.get('name')}: {line}")
    print(f"{count} skipped" if count else "nothing skipped")


main()
