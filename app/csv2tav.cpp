// csv2tav: the generation run from the command line.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "failure_display.h"
#include "generation_run.h"
#include "number_text.h"
#include "run_failure.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: csv2tav [--size TEXT] [--color TEXT] [--decimal-separator C] POINTS -o SCRIPT\n"
    "Writes a Tav box script: one BOX line, a square of the given size, per point of POINTS.\n"
    "\n"
    "  -o SCRIPT                  the box script file to write (emptied first)\n"
    "  --size TEXT                box size, a number text (default \"10\")\n"
    "  --color TEXT               colour code for the COLOR line (default \"72\")\n"
    "  --decimal-separator C      one character (default: the user's locale)\n"
    "  --help                     show this help\n";

void WriteError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int UsageError(std::string_view problem)
{
    WriteError("csv2tav: ");
    WriteError(problem);
    WriteError("\nTry 'csv2tav --help' for more information.\n");
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that goes away must give a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    csvtotav::LoadDecimalSeparator();

    std::string size = "10";
    std::string color = "72";
    std::string points;
    std::string script;
    bool havePoints = false;
    bool haveScript = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                return false;
            }
            target = argv[++i];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return kExitSuccess;
        }
        if (argument == "--size") {
            if (!value(size)) {
                return UsageError("--size needs a text");
            }
        } else if (argument == "--color") {
            if (!value(color)) {
                return UsageError("--color needs a text");
            }
        } else if (argument == "--decimal-separator") {
            std::string separator;
            if (!value(separator) || separator.size() != 1) {
                return UsageError("--decimal-separator needs exactly one character");
            }
            csvtotav::SetDecimalSeparator(separator[0]);
        } else if (argument == "-o") {
            if (!value(script)) {
                return UsageError("-o needs a file name");
            }
            haveScript = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return UsageError("unknown option '" + std::string(argument) + "'");
        } else if (havePoints) {
            return UsageError("only one point list file may be given");
        } else {
            points = argument;
            havePoints = true;
        }
    }
    if (!havePoints || !haveScript) {
        return UsageError("a point list file and -o SCRIPT are needed");
    }

    try {
        csvtotav::GenerateBoxScript(points, script, size, color);
    } catch (const csvtotav::RunFailure& failure) {
        WriteError("csv2tav: " + csvtotav::FailureDisplayText(failure.what()) + "\n");
        return kExitFailure;
    }
    return kExitSuccess;
}
