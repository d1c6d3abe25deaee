#pragma once

#include <cstddef>
#include <string>

#include "box_script.h"
#include "point_list.h"

namespace csvtotav {

struct RunOptions {
    std::size_t readBlockSize = kPointListBlockSize;
    std::size_t writeBlockSize = kBoxScriptBlockSize;
};

// The generation run: opens the point list file, creates (or empties) the
// box script file, writes the preamble (its sixth line "COLOR " and the
// colour text as given), reads the box size, writes one BOX line per point
// and the postamble, and closes both files. Throws RunFailure at the first
// failure, after closing what it holds open; the box script then keeps every
// byte written before the failure, and the point list file is never written.
void GenerateBoxScript(const std::string& pointListName, const std::string& boxScriptName,
                       const std::string& boxSizeText, const std::string& colorCodeText,
                       const RunOptions& options = {});

}  // namespace csvtotav
