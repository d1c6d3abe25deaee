// csv2tav whose x87 proof fails on purpose: on real hardware it runs on the
// software type, which must write the x87's own bytes.

#include <string_view>
#include <vector>

#include "arithmetic_choice.h"
#include "console.h"
#include "csv2tav.h"
#include "posix/program_start.h"

int main(int argc, char** argv)
{
    csvtotav::OpenClosedStandardStreams();
    // Chosen once per process: Csv2tav's own ChooseArithmetic keeps this.
    csvtotav::ChooseArithmetic(csvtotav::ProofMode::kFailOnPurpose);
    return csvtotav::Csv2tav(std::vector<std::string_view>(argv + 1, argv + argc));
}
