#pragma once

// The BOX line of the box script: "BOX x-h,y-h x+h,y+h", each corner the
// sum or difference of two doubles formed in extended precision and written
// by FormatFixed without passing through a double. Shortcuts form and write
// a corner in integers (32.32 fixed point, or the exact sum rounded as the
// x87 adds) and give the same bytes; the corners they do not cover go the
// extended way.

#include <cstddef>
#include <string>

#include "extended.h"
#include "fixed_text.h"

namespace csvtotav {

// "BOX ", four numbers, ",", " ", ",".
inline constexpr std::size_t kBoxLineMaxLength = 4 + 4 * kFormatFixedMaxLength + 3;

// "BOX x-h,y-h x+h,y+h", each corner formed in extended precision from the
// doubles and written by FormatFixed without passing through a double, with
// the current decimal separator. Never fails.
// Example: 100, 50, 5 gives "BOX 95.00000,45.00000 105.00000,55.00000".
std::string FormatBoxLine(double x, double y, double h);

// Writes FormatBoxLine(x, y, h) to `out` (room for kBoxLineMaxLength bytes)
// and gives its length.
std::size_t FormatBoxLineInto(char* out, double x, double y, double h);

// FormatBoxLineInto with `separator`, for a caller that holds an
// ExtendedPrecisionScope.
//
// Shortcut, besides FormatFixedInto's: a corner whose operands lie below
// 2^30 in magnitude is formed in 32.32 fixed point and rounded there, unless
// it lies near a tie at the fifth decimal (then the exact steps decide).
std::size_t FormatBoxLineUnderScope(char* out, double x, double y, double h, char separator);

// The extended sum of two finite doubles, formed in integers: the exact sum
// rounded once to 64 bits, ties to even, as the x87 adds; an exact zero
// gives all fields 0 (FormatFixed writes no sign for it). False where the
// operands' scales lie more than 2^60 apart. Public so that tests can hold
// it against the extended addition.
bool SumOfDoubles(double x, double y, ExtendedBits& sum);

}  // namespace csvtotav
