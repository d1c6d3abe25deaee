#pragma once

// The texts of the numbers in a picture (the SVG preview's coordinates and
// grid labels): the picture's own, apart from the box script's number text.

#include <cstddef>

namespace csvtotav {

// Room for either text of any finite double, with its sign and exponent.
inline constexpr std::size_t kPictureNumberRoom = 32;

// The shortest text that reads back as the same double; finite values
// only. Writes at most kPictureNumberRoom bytes at `out`, no terminator,
// and gives their count. Example: 0.1 gives "0.1", 1e300 "1e+300".
std::size_t ShortestNumberText(char* out, double value);

// The text of a grid label: at most 12 significant digits, so that k * step
// shows as "0.6", not "0.6000000000000001"; finite values only. Writes as
// ShortestNumberText does.
std::size_t LabelNumberText(char* out, double value);

}  // namespace csvtotav
