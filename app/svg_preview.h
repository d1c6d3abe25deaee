#pragma once

// A picture of the boxes a run writes, as the drawing application would draw
// them: x to the right, y up, each box an outlined square.

#include <cstddef>
#include <string>

namespace csvtotav {

// Writes an SVG picture of the boxes for the points of the point list file,
// with the box size text read as the run reads it: the drawing's extent with
// a margin of 5% of its larger side, a light grid with labelled lines, the
// axes where they cross the extent, and a caption with the number of points
// ("1 point", "3 points"). The boxes are the picture's only rect elements,
// one per point, in data units (an inner SVG with a y-flipping transform),
// so the picture is as exact as the numbers.
//
// Reads the point list file twice, once for the extent and once for the
// boxes, through `blockSize`-byte blocks: memory does not grow with the
// number of points. The picture is written through the same file layer as a
// box script (its lines end in CR LF). Throws RunFailure with the message of
// the first failure (the same messages as a run's), after closing what it
// opened; the picture then holds what was written before the failure.
void WriteSvgPreview(const std::string& pointListName, const std::string& svgName,
                     const std::string& boxSizeText, std::size_t blockSize);

}  // namespace csvtotav
