/*
 * Reopens closed standard streams before any file is opened, then runs Csv2tav on the arguments
 * after the program name.
 */
#include <string_view>
#include <vector>

#include "console.h"
#include "csv2tav.h"
#include "program_start.h"

int main(int argc, char** argv)
{
    csvtotav::OpenClosedStandardStreams();
    return csvtotav::Csv2tav(std::vector<std::string_view>(argv + 1, argv + argc));
}
