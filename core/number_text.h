#pragma once

// Number text: the one grammar in which numbers are read, the narrowing of a
// read value to the double that is stored, and the one fixed-point form in
// which numbers are written. All three follow x87 extended arithmetic step by
// step; no library conversion gives the same digits. They compute with
// `Extended`, the build's type; a run's steps compute with the process's
// (extended.h), which is the software type where the x87 failed its proof.

#include <cstdint>
#include <string>
#include <string_view>

#include "extended.h"

namespace csvtotav {

// The process's decimal separator, used for reading and writing alike. It is
// "." until LoadDecimalSeparator or SetDecimalSeparator sets it, and must not
// change during a generation run.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Reads the decimal separator of the user's locale (UserDecimalSeparatorItem:
// on Windows the calling thread's locale, elsewhere LC_ALL, then LC_NUMERIC,
// then LANG, without touching the process's global C locale) and makes it
// the process's separator. A locale that cannot be read, or whose separator
// is not exactly one byte, gives ".". Never fails.
// Example: LC_ALL=de_DE.UTF-8 gives "," on Linux.
void LoadDecimalSeparator();

// LoadDecimalSeparator for an announcement of the operating system that the
// user's settings changed: on Windows the thread's locale is first set to
// the user's default, which the thread does not follow by itself.
void ReloadDecimalSeparator();

// Reads a number text: leading and trailing blanks (byte 32 only), an
// optional sign, digits with at most one decimal separator (a lone separator
// is zero), an optional exponent "E"/"e" with optional sign and up to the
// digits that make it reach 500 or more. Every digit goes through an extended
// accumulator (times ten, plus the digit, each step rounded); the result is
// then scaled by ScaleByPowerOfTen. Anything after a NUL byte is ignored.
// Throws RunFailure "'<text>' is not a valid floating point value" (the text
// as passed, untrimmed) for a text outside the grammar or whose value
// overflows the extended range at any step; underflow gives a subnormal or
// zero. Example: "40.48663539" narrows to 40.486635390000004.
Extended ParseDecimal(std::string_view text);

// ParseDecimal with `separator` in place of the process's, for a caller that
// read the separator once and passes it down.
Extended ParseDecimal(std::string_view text, char separator);

// Scales by 10^n with at most three roundings: n > 0 multiplies by the table
// entries 10^(n mod 32), 10^(32*((n div 32) mod 16)), 10^(512*(n div 512)),
// skipping the last two where their index is 0; n < 0 divides by the same
// entries for -n; n <= -5120 gives zero. Example: 1 scaled by -3 is the
// extended value nearest 0.001.
Extended ScaleByPowerOfTen(Extended value, std::int32_t n);

// Rounds to the nearest double, ties to even (subnormals and zero without
// error). Throws RunFailure "Floating point overflow" when the rounded
// magnitude exceeds the largest finite double. Example: 1e400 throws.
double NarrowToDouble(Extended value);

// Writes a finite value with exactly five decimals and at most 16
// significant digits (positions beyond are "0"), rounded half away from zero
// on an 18-digit decimal string; from 10^16 on (after rounding) the exponent
// form "d.dddE<n>" is used. A result that rounds to zero is "0.00000" without
// a sign. Never fails. Example: -5 gives "-5.00000", 1e17 gives "1E17".
std::string FormatFixed(Extended value);

}  // namespace csvtotav
