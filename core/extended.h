#pragma once

// The one extended-precision type the core computes with. Every number the
// tool reads or writes is defined by x87 80-bit extended arithmetic (64-bit
// significand, 15-bit exponent, round to nearest, ties to even), so the rest
// of the core never names `long double`: it uses `Extended`, which is either
// the processor's own format or an exact software model of it.

#include "extended_bits.h"

// CSVTOTAV_SOFT_EXTENDED (a CMake option, forced where `long double` is not
// the 80-bit format) selects the software model; the hardware header is then
// not even read, since it refuses to compile there.
#if defined(CSVTOTAV_SOFT_EXTENDED)

#include "extended_soft.h"

namespace csvtotav {

using Extended = SoftExtended;
using ExtendedPrecisionScope = SoftPrecisionScope;

}  // namespace csvtotav

#else

#include "extended_x87.h"

namespace csvtotav {

using Extended = X87Extended;
using ExtendedPrecisionScope = X87PrecisionScope;

}  // namespace csvtotav

#endif
