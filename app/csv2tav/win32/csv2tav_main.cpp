/*
 * Windows entry point with wide arguments: StartConsoleProgram readies the streams and gives the
 * arguments as UTF-8 strings, which outlive the views passed to Csv2tav.
 */
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "csv2tav.h"
#include "program_start.h"

int wmain(int argc, wchar_t** argv)
{
    const std::vector<std::string> arguments = csvtotav::StartConsoleProgram(argc, argv);
    return csvtotav::Csv2tav(std::vector<std::string_view>(arguments.begin(), arguments.end()));
}
