#pragma once

// A picture of the boxes a run writes, as the drawing application would draw
// them: x to the right, y up, each box an outlined square.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "block_writer.h"
#include "point.h"

namespace csvtotav {

// An SVG picture drawn from the points as the run reads them (through the
// run's pointRead hook), so that the point list is read once, whatever it
// is: a file, a pipe, standard input. The boxes stream into the picture's
// definitions as they come; the view, a light grid with labelled lines, the
// axes where they cross the view and a caption with the number of points
// ("1 point", "3 points") follow at the end, when the extent is known, and
// show the boxes through one <use>. The canvas is a fixed 910 by 880 pixels;
// the plot keeps the drawing's proportions, centred within 800 by 800, with
// a margin of 5% of its larger side.
//
// Every number in the picture is finite, however large the coordinates:
// - a box is a <rect> in data units, exactly the doubles x - h, y - h and
//   2h; where one of these, x + h or y + h is beyond the double range, the
//   box is written in half units with transform="scale(2)" instead (halving
//   is exact here), so that it is still drawn whole;
// - the view is in data units too, unless the drawing reaches beyond an
//   eighth of the double range; then it is in eighths of a unit, the <use>
//   scales the boxes down by 8, and only the grid labels within the double
//   range are written.
//
// Memory does not grow with the number of points. The picture is written in
// blocks through the file layer, as a box script is; its lines end in LF.
class SvgPreview {
public:
    // Creates (or empties) the picture's file and writes its opening. `half`
    // is half the box size as the run reads it; its sign does not matter (a
    // negative size swaps the corners in the script, the square is the
    // same). Throws RunFailure with the message of the failure to create or
    // write the file, having closed it.
    SvgPreview(const std::string& name, double half, std::size_t blockSize);
    // The same on a file created already, which the preview owns from here.
    SvgPreview(OwnedFile file, double half, std::size_t blockSize);
    // Destroyed before Finish, or after a failure, the preview closes its
    // file all the same, dropping any failure.
    SvgPreview(const SvgPreview&) = delete;
    SvgPreview& operator=(const SvgPreview&) = delete;

    // Draws the box of the next point read. Never throws, since it runs
    // inside the run: the first failure to write is kept for Finish, and
    // nothing more is written after it.
    void Add(const Point& point) noexcept;

    // The points added are a sample of `total` points read: the caption
    // says so ("2 of 9 points, a sample").
    void SampleOf(std::uint64_t total) noexcept { sampledFrom_ = total; }

    // Writes the view, the grid and the caption, and closes the file. With
    // `complete` false (the run failed) the picture still shows the boxes of
    // every point read before the failure, and its caption says so: "2 points
    // read before the run failed; the picture is incomplete". Throws
    // RunFailure with the first failure of the picture's own writes.
    void Finish(bool complete);

private:
    void Line(const std::string& text) noexcept;

    BlockWriter writer_;
    double half_;  // not negative
    // The boxes' extent in eighths of a unit: a coordinate and half the box
    // size are each at most the largest double, so this never overflows.
    double minX8_;
    double minY8_;
    double maxX8_;
    double maxY8_;
    std::uint64_t points_ = 0;
    std::uint64_t sampledFrom_ = 0;  // 0: every point read is drawn
    std::string line_;               // reused, so that a box costs no allocation
    std::exception_ptr failure_;
};

}  // namespace csvtotav
