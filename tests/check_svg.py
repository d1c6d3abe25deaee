"""csv2tav --svg: the preview is a well-formed SVG document with one rect per
point, each box where the script puts it (x right, y up), inside the view.

Usage: check_svg.py CSV2TAV WORK
"""
import os
import random
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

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


def check(csv2tav, work, name, points, size="10"):
    content = b"x y\n" + b"".join(b"%r,%r\r\n" % point for point in points)
    root = preview(csv2tav, work, name, content, size)
    if root.tag != SVG + "svg":
        fail(f"{name}: the root is {root.tag}")
    rects = root.findall(f".//{SVG}rect")
    if len(rects) != len(points):
        fail(f"{name}: {len(rects)} rects for {len(points)} points")
    plot = root.find(f"{SVG}svg")
    left, minus_top, width, height = map(float, plot.get("viewBox").split())
    half = abs(float(size)) / 2
    for rect, (x, y) in zip(rects, points):
        box = [float(rect.get(key)) for key in ("x", "y", "width", "height")]
        if box != [x - half, y - half, 2 * half, 2 * half]:
            fail(f"{name}: point {x},{y} drawn as {box}")
        # The plot flips y: the box's top edge y + h is at -(y + h) in view units.
        if not (left <= box[0] and box[0] + box[2] <= left + width and
                minus_top <= -(box[1] + box[3]) and -box[1] <= minus_top + height):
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


main()
