#pragma once

// How every test shows an ExtendedBits: its sign, its biased exponent and
// its significand in hex, "+3FFF:8000000000000000" for 1, so that a
// mismatch of two values shows their bits, a negative zero's sign included.

#include <cstdio>
#include <ostream>

#include "extended.h"

namespace csvtotav {

// GoogleTest's printer for the type, found beside it by argument-dependent
// lookup: EXPECT_EQ on two values and PrintToString both use it.
inline void PrintTo(const ExtendedBits& bits, std::ostream* out)
{
    char text[32];  // sign, 4 digits, colon, 16 digits
    std::snprintf(text, sizeof text, "%c%04X:%016llX", bits.negative ? '-' : '+', unsigned{bits.exponent},
                  static_cast<unsigned long long>(bits.significand));
    *out << text;
}

}  // namespace csvtotav
