#pragma once

// The BOX line as defined, step by step: each corner one extended addition
// or subtraction of the widened doubles, written by FormatFixed. A run
// takes shortcuts (box_line.h) that must give the same bytes; the
// sweeps and the run fuzzer hold them against this.

#include <string>

#include "extended.h"
#include "number_text.h"

namespace csvtotav::test {

inline std::string BoxLineByDefinition(double x, double y, double h)
{
    const Extended ex = Extended::FromDouble(x);
    const Extended ey = Extended::FromDouble(y);
    const Extended eh = Extended::FromDouble(h);
    return "BOX " + FormatFixed(ex - eh) + "," + FormatFixed(ey - eh) + " " + FormatFixed(ex + eh) + "," +
           FormatFixed(ey + eh);
}

}  // namespace csvtotav::test
