#pragma once

// FormatFixed's text written into a char buffer, with no allocation: the
// same bytes as the step-by-step FormatFixed, by a shortcut in integers for
// the values a run formats most. Every value the shortcut does not cover
// goes the step-by-step way, which stays the definition (and what the sweep
// tests compare against).

#include <cstddef>
#include <cstdint>

#include "extended.h"

namespace csvtotav {

// The longest FormatFixed text: "-", 16 integer digits, the separator and 5
// decimals (23); the exponent form is no longer ("-d.", 15 digits, "E4931").
inline constexpr std::size_t kFormatFixedMaxLength = 23;

// Writes FormatFixed(value) with the current decimal separator to `out`
// (room for kFormatFixedMaxLength bytes) and gives its length.
//
// Shortcut: values whose estimated decimal exponent E lies in [-1, 18], so
// that the scaling by 10^(18-E) is one multiplication by a power of ten
// below 10^20, built exactly from an integer (the table entry of the same
// exact value). The rest of the steps are FormatFixed's, on a char buffer.
std::size_t FormatFixedInto(char* out, Extended value);

// FormatFixedInto with `separator`, for a caller that holds an
// ExtendedPrecisionScope; E is any extended type of the build (`Extended`,
// or SoftExtended where the process computes with it).
template <typename E>
std::size_t FormatFixedUnderScope(char* out, E value, char separator);

// FormatFixedInto's shortcut alone, on the fields of a normal nonzero value:
// integer arithmetic only, so any precision will do. False, writing
// nothing, outside the shortcut's range.
bool TryFormatFixedFields(char* out, const ExtendedBits& value, char separator, std::size_t& length);

// The integer steps of the shortcut, public so that tests can hold them
// against the extended arithmetic they stand for.

// FormatFixed's first step for a finite, normal, nonzero value: the decimal
// exponent estimate E and the value times 10^(18-E) rounded to 64 bits and
// then to an integer, ties to even each time. False where 18-E is outside
// 0 ... 19 or the result outside 1 ... 2^64 - 1 (the steps then go the
// extended way).
bool ScaleToEighteenDigits(const ExtendedBits& value, std::uint64_t& integer, int& decimalExponent);

}  // namespace csvtotav
