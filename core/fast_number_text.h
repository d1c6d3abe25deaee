#pragma once

// Shortcuts for the number texts a run meets most: the same results as the
// step-by-step ParseDecimal, NarrowToDouble and FormatFixed, bit for bit and
// byte for byte, with fewer extended operations and no allocation. Every
// text or value a shortcut does not cover goes the step-by-step way, which
// stays the definition (and what the sweep tests compare against).

#include <cstddef>
#include <string_view>

#include "extended.h"

namespace csvtotav {

// The longest FormatFixed text: "-", 16 integer digits, the separator and 5
// decimals (23); the exponent form is no longer ("-d.", 15 digits, "E4931").
inline constexpr std::size_t kFormatFixedMaxLength = 23;

// "BOX ", four numbers, ",", " ", ",".
inline constexpr std::size_t kBoxLineMaxLength = 4 + 4 * kFormatFixedMaxLength + 3;

// NarrowToDouble(ParseDecimal(text)) with the current decimal separator,
// throwing the same RunFailure where that throws.
//
// Shortcut: a plain text, which ScanCoordinate reads whole.
double ParseCoordinate(std::string_view text);

// ParseCoordinate with `separator` in place of the process's, for a caller
// that read the separator once where its run started.
double ParseCoordinate(std::string_view text, char separator);

// True for a separator that ParseDecimal can take for nothing but the
// separator: not a byte it skips (the blank), reads before the separator (a
// digit, a sign) or after it ("E", "e"), or stops at (NUL, where a text
// ends). With such a separator ScanCoordinate reads a plain text as
// ParseDecimal does. Every other byte, "," and CR, LF and 26 included, is
// plain to a text on its own; a point list line asks more (TakePlainPoint).
constexpr bool IsPlainSeparator(char separator)
{
    return !(separator >= '0' && separator <= '9') && separator != '+' && separator != '-' &&
           separator != 'E' && separator != 'e' && separator != ' ' && separator != '\0';
}

// Reads the plain number text at the start of `text`: an optional sign and
// at most 19 digits, at least one, with at most one separator among them,
// up to the first byte that cannot continue it. Gives the number of bytes
// read, with NarrowToDouble(ParseDecimal(...)) of those bytes in `value`; 0
// where no plain text starts there (no digit, or a twentieth digit) or the
// separator is not plain (IsPlainSeparator), for the step-by-step path to
// decide. Call under an ExtendedPrecisionScope.
//
// Below 2^64 every step "times ten, plus the digit" of the extended
// accumulator is exact (10^19 - 1 < 2^64 ~ 1.8 * 10^19), so the accumulator
// is the digits' integer value A, held exactly by a uint64; and
// ScaleByPowerOfTen of A by -f (f fraction digits, at most 19 < 32) is the
// one division A / 10^f by a table entry that is exact (10^f < 10^27). The
// shortcut performs that same division in extended precision and the same
// narrowing.
std::size_t ScanCoordinate(std::string_view text, char separator, double& value);

// Writes FormatFixed(value) with the current decimal separator to `out`
// (room for kFormatFixedMaxLength bytes) and gives its length.
//
// Shortcut: values whose estimated decimal exponent E lies in [-1, 18], so
// that the scaling by 10^(18-E) is one multiplication by a power of ten
// below 10^20, built exactly from an integer (the table entry of the same
// exact value). The rest of the steps are FormatFixed's, on a char buffer.
std::size_t FormatFixedInto(char* out, Extended value);

// Writes FormatBoxLine(x, y, h) to `out` (room for kBoxLineMaxLength bytes)
// and gives its length.
std::size_t FormatBoxLineInto(char* out, double x, double y, double h);

// FormatBoxLineInto for a caller that holds an ExtendedPrecisionScope and
// passes the current separator.
//
// Shortcut, besides FormatFixedInto's: a corner whose operands lie below
// 2^30 in magnitude is formed in 32.32 fixed point and rounded there, unless
// it lies near a tie at the fifth decimal (then the exact steps decide).
std::size_t FormatBoxLineUnderScope(char* out, double x, double y, double h, char separator);

// The integer steps of the shortcuts, public so that tests can hold them
// against the extended arithmetic they stand for.

// FormatFixed's first step for a finite, normal, nonzero value: the decimal
// exponent estimate E and the value times 10^(18-E) rounded to 64 bits and
// then to an integer, ties to even each time. False where 18-E is outside
// 0 ... 19 or the result outside 1 ... 2^64 - 1 (the steps then go the
// extended way).
bool ScaleToEighteenDigits(const ExtendedBits& value, std::uint64_t& integer, int& decimalExponent);

// The extended sum of two finite doubles, formed in integers: the exact sum
// rounded once to 64 bits, ties to even, as the x87 adds; an exact zero
// gives all fields 0 (FormatFixed writes no sign for it). False where the
// operands' scales lie more than 2^60 apart.
bool SumOfDoubles(double x, double y, ExtendedBits& sum);

}  // namespace csvtotav
