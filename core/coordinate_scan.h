#pragma once

// Reading a coordinate: the step-by-step NarrowToDouble(ParseDecimal(...)),
// with a shortcut for the plain texts a point list holds, which it reads
// eight bytes at once into an exact integer and turns into the same double
// with the one extended division the definition comes down to. Every text
// the shortcut does not cover goes the step-by-step way.

#include <cstddef>
#include <string_view>

namespace csvtotav {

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
    return !(separator >= '0' && separator <= '9') && separator != '+' && separator != '-' && separator != 'E' &&
           separator != 'e' && separator != ' ' && separator != '\0';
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

}  // namespace csvtotav
