"""csv2tav --svg: the preview is a well-formed SVG document with one rect per
point, each box where the script puts it (x right, y up), inside the view,
and every number in it finite, however large the coordinates.

Usage: check_svg.py CSV2TAV WORK
"""
import os
import math
import random
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from decimal import Decimal

SVG = "{http://www.w3.org/2000/svg}"


def fail(text):
    sys.exit("check_svg: " + text)


def preview(csv2tav, work, name, content, size):
    points = os.path.join(work, name + ".csv")
    picture = os.path.join(work, name + ".svg")
    with open(points, "wb") as file:
        file.write(content)
    result = subprocess.run([csv2tav, "--decimal-separator", ".", "--size", size, "--svg", picture, points],
                            capture_output=True, check=False)
    if result.returncode != 0:
        fail(f"{name}: exit {result.returncode}: {result.stderr!r}")
    return ElementTree.parse(picture).getroot()  # raises on malformed XML


def scale_of(element):
    """The factor of a transform="scale(f)" (1 without a transform)."""
    transform = element.get("transform")
    if transform is None:
        return 1.0
    match = re.fullmatch(r"scale\(([^,)]+)\)", transform)
    if not match:
        fail(f"unexpected transform {transform!r}")
    return float(match.group(1))


def check_finite(name, root):
    number = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
    for element in root.iter():
        for key, value in element.attrib.items():
            if re.search(r"nan|inf", value, re.IGNORECASE) or not all(
                    math.isfinite(float(text)) for text in number.findall(value)):
                fail(f"{name}: {element.tag} {key}={value!r}")


def check(csv2tav, work, name, points, size="10"):
    content = b"x y\n" + b"".join(b"%r,%r\r\n" % point for point in points)
    root = preview(csv2tav, work, name, content, size)
    if root.tag != SVG + "svg":
        fail(f"{name}: the root is {root.tag}")
    check_finite(name, root)
    rects = root.findall(f".//{SVG}rect")
    if len(rects) != len(points):
        fail(f"{name}: {len(rects)} rects for {len(points)} points")
    plot = root.find(f"{SVG}svg")
    left, minus_top, width, height = map(float, plot.get("viewBox").split())
    # The <use> scales the boxes into the view's units (which may be beyond
    # the double range in data units).
    to_view = scale_of(plot.find(f".//{SVG}use"))
    half = abs(float(Decimal(size) / 2))  # float(size) would overflow for "3e308"
    for rect, (x, y) in zip(rects, points):
        # In data units, or in half units where a number of the box is beyond
        # the double range.
        factor = scale_of(rect)
        box = [float(rect.get(key)) for key in ("x", "y", "width", "height")]
        beyond = not all(math.isfinite(v) for v in (x - half, y - half, x + half, y + half, 2 * half))
        expected = [x / 2 - half / 2, y / 2 - half / 2, half, half] if beyond else [x - half, y - half, 2 * half, 2 * half]
        if factor != (2 if beyond else 1) or box != expected:
            fail(f"{name}: point {x},{y} drawn as {box} at scale {factor}")
        # The plot flips y: the box's top edge y + h is at -(y + h) in view units.
        x0, y0, side = (to_view * factor * float(rect.get(key)) for key in ("x", "y", "width"))
        if not (left <= x0 and x0 + side <= left + width and minus_top <= -(y0 + side) and -y0 <= minus_top + height):
            fail(f"{name}: the box at {x},{y} lies outside the view {plot.get('viewBox')}")
    caption = "".join(root.itertext())
    count = f"{len(points)} point" + ("" if len(points) == 1 else "s")
    if count not in caption:
        fail(f"{name}: no caption '{count}'")


def main():
    csv2tav, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    rng = random.Random(4)
    check(csv2tav, work, "many", [(round(rng.uniform(-5e5, 5e5), 3), round(rng.uniform(0, 1e5), 2))
                                  for _ in range(2000)])
    check(csv2tav, work, "one", [(3.0, -4.0)])
    check(csv2tav, work, "negative_size", [(1.0, 2.0), (7.5, -2.25)], size="-2.5")
    check(csv2tav, work, "far_from_zero", [(1e20, 1e20), (1e20 + 65536, 1e20)], size="0")
    check(csv2tav, work, "none", [])
    largest = 1.7976931348623157e308
    check(csv2tav, work, "largest", [(largest, -largest), (-largest, largest)])
    check(csv2tav, work, "largest_size", [(largest, -largest), (-1.7e308, 1.7e308), (0.0, 0.0)], size="3e308")
    check(csv2tav, work, "subnormal", [(5e-324, 0.0), (1e-310, -1e-310)], size="0")


if __name__ == "__main__":
    main()
