#pragma once

// Reading a coordinate: the step-by-step NarrowToDouble(ParseDecimal(...)),
// with a shortcut for the plain texts a point list holds, which it reads
// eight bytes at once into an exact integer and turns into the same double
// with the one extended division the definition comes down to. Every text
// the shortcut does not cover goes the step-by-step way.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace csvtotav {

// NarrowToDouble(ParseDecimal(text)) with the current decimal separator,
// throwing the same RunFailure where that throws.
//
// Shortcut: a plain text, which ScanCoordinate reads whole; and a text in
// exponent form of at most 19 digits whose power table A holds ("1.5e3",
// "-25E-4"), scaled by the one operation by table A's entry that
// ScaleByPowerOfTen makes: on the x87 that operation itself, on the software
// type ScaledDigitsToDouble.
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
// narrowing: on the x87, or in integers (DigitsToDouble) where the process
// computes with the software type.
std::size_t ScanCoordinate(std::string_view text, char separator, double& value);

// The software type's exact path for the value of a plain text: the double
// that NarrowToDouble gives for the extended quotient digits / 10^f (f =
// fractionDigits, 0 ... 19), negated where `negative`, in integers alone.
// The quotient is rounded once to 64 bits, ties to even, as the x87 divides
// (10^f < 2^64 is exact as a divisor), and then to 53 bits, ties to even, as
// it narrows: the two roundings are the definition's, not one rounding of
// the exact quotient. The quotient lies in [10^-19, 2^64), so the double is
// always normal and finite. Example: 4048663539 with f = 8 gives
// 40.486635390000004 (the quotient lies on a tie between two doubles at 64
// bits, and goes to the even one above).
double DigitsToDouble(std::uint64_t digits, int fractionDigits, bool negative);

// The largest |power| that ScaledDigitsToDouble takes: table A's last entry,
// beyond which ScaleByPowerOfTen needs two operations.
constexpr int kLargestTablePower = 31;

// The software type's exact path for a text in exponent form: the double
// that NarrowToDouble gives for ScaleByPowerOfTen(digits, power) (-31 <=
// power <= 31), negated where `negative`, in integers alone. The scaling is
// one operation by table A's extended 10^|power| (exact up to 10^27): a
// division for power <= 0, rounded as DigitsToDouble's, or a
// multiplication, whose exact 128-bit product is rounded to 64 bits, ties to
// even, and then to 53. The result lies in [10^-31, 2^64 * 10^31], always
// normal and finite. Example: 15 with power 2 ("1.5e3") gives 1500.
double ScaledDigitsToDouble(std::uint64_t digits, int power, bool negative);

}  // namespace csvtotav
