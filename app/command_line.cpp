#include "command_line.h"

#include "file_system.h"

namespace csvtotav {

namespace {

constexpr std::string_view kUsage =
    "Usage: csv2tav [options] POINTS...\n"
    "Writes a Tav box script for each point list file: a fixed preamble, one BOX line\n"
    "(a square of the given size centred on the point) per point, a fixed postamble.\n"
    "\n"
    "  -o SCRIPT               the box script to write (only with one POINTS; \"-\" for\n"
    "                          standard output); without it, each POINTS is written\n"
    "                          beside itself with the extension \".scr\"\n"
    "  --size TEXT             box size, a number text (default \"10\")\n"
    "  --color TEXT            colour code for the COLOR line (default \"72\")\n"
    "  --decimal-separator C   one character (default: the user's locale)\n"
    "  --block-size N          bytes per read and per write (default 65536; 128 is the\n"
    "                          window's write pattern)\n"
    "  --svg FILE              also write an SVG preview of the boxes (one POINTS only)\n"
    "  -q, --quiet             never show the progress line\n"
    "  --version               print the version\n"
    "  -h, --help              print this help\n"
    "\n"
    "POINTS \"-\" reads standard input (then -o is needed). Exit status: 0 when every\n"
    "file was converted, 1 when any failed (each failure is reported), 2 for a usage\n"
    "error.\n";

bool ParseBlockSize(std::string_view text, std::size_t& size)
{
    if (text.empty()) {
        return false;
    }
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
        if (value > kLargestBlockSize) {
            return false;
        }
    }
    size = value;
    return value >= 1;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments)
{
    ParsedCommandLine parsed;
    CommandLine& line = parsed.commandLine;
    const auto fail = [&parsed](std::string problem) {
        parsed.usageError = std::move(problem);
        return parsed;
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (optionsEnded || argument == kStandardStreamArgument || argument.empty() || argument[0] != '-') {
            line.pointLists.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" carries its value; every other option that takes
        // one takes the next argument, whatever it looks like.
        std::optional<std::string_view> inlineValue;
        if (argument.starts_with("--")) {
            if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
                inlineValue = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
            }
        }
        const auto takeValue = [&](std::string_view& value) {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                return false;
            }
            value = arguments[++i];
            return true;
        };
        const auto flag = [&](CommandLine::Action action) {
            if (!inlineValue) {
                line.action = action;
            }
            return !inlineValue.has_value();
        };

        std::string_view value;
        if (argument == "-h" || argument == "--help") {
            if (!flag(CommandLine::Action::Help)) {
                return fail("--help takes no value");
            }
            return parsed;  // nothing after --help matters
        }
        if (argument == "--version") {
            if (!flag(CommandLine::Action::Version)) {
                return fail("--version takes no value");
            }
            return parsed;
        }
        if (argument == "-q" || argument == "--quiet") {
            if (inlineValue) {
                return fail("--quiet takes no value");
            }
            line.quiet = true;
        } else if (argument == "--size") {
            if (!takeValue(value)) {
                return fail("--size needs a text");
            }
            line.boxSizeText = value;
        } else if (argument == "--color") {
            if (!takeValue(value)) {
                return fail("--color needs a text");
            }
            line.colorCodeText = value;
        } else if (argument == "--decimal-separator") {
            if (!takeValue(value) || value.size() != 1) {
                return fail("--decimal-separator needs exactly one character");
            }
            line.decimalSeparator = value[0];
        } else if (argument == "--block-size") {
            if (!takeValue(value) || !ParseBlockSize(value, line.blockSize)) {
                return fail("--block-size needs a number of bytes from 1 to " + std::to_string(kLargestBlockSize));
            }
        } else if (argument == "-o") {
            if (!takeValue(value) || value.empty()) {
                return fail("-o needs a file name");
            }
            line.boxScript = std::string(value);
        } else if (argument == "--svg") {
            if (!takeValue(value) || value.empty()) {
                return fail("--svg needs a file name");
            }
            line.svg = std::string(value);
        } else {
            return fail("unknown option '" + std::string(argument) + "'");
        }
    }

    const std::size_t count = line.pointLists.size();
    if (count == 0) {
        return fail("no point list file given");
    }
    if (count > 1 && line.boxScript) {
        return fail("-o names one box script, but " + std::to_string(count) + " point list files were given");
    }
    if (count > 1 && line.svg) {
        return fail("--svg needs exactly one point list file");
    }
    for (const std::string& name : line.pointLists) {
        if (name.empty()) {
            return fail("a point list file name is empty");
        }
        if (name == kStandardStreamArgument && count > 1) {
            return fail("'-' (standard input) cannot be one of several point list files");
        }
    }
    const bool fromStandardInput = line.pointLists[0] == kStandardStreamArgument;
    if (fromStandardInput && !line.boxScript) {
        return fail("reading standard input needs -o SCRIPT");
    }
    if (fromStandardInput && line.svg) {
        // The preview reads its points twice, which a stream does not allow.
        return fail("--svg needs a point list file, not standard input");
    }
    if (line.svg && *line.svg == kStandardStreamArgument && line.boxScript &&
        *line.boxScript == kStandardStreamArgument) {
        return fail("the box script and the preview cannot both go to standard output");
    }
    return parsed;
}

std::string DefaultBoxScriptName(std::string_view pointListName)
{
    const std::size_t slash = pointListName.find_last_of('/');
    const std::size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = pointListName.find_last_of('.');
    std::string name(pointListName);
    if (dot != std::string_view::npos && dot > componentStart) {
        name.resize(dot);
    }
    return name + ".scr";
}

std::vector<Job> PlanJobs(const CommandLine& commandLine)
{
    std::vector<Job> jobs;
    for (const std::string& pointList : commandLine.pointLists) {
        Job job;
        const bool fromStandardInput = pointList == kStandardStreamArgument;
        job.pointList = fromStandardInput ? StandardInputName() : pointList;
        job.shownName = fromStandardInput ? "standard input" : pointList;
        if (commandLine.boxScript) {
            const bool toStandardOutput = *commandLine.boxScript == kStandardStreamArgument;
            job.boxScript = toStandardOutput ? StandardOutputName() : *commandLine.boxScript;
            job.shownBoxScript = toStandardOutput ? "standard output" : *commandLine.boxScript;
        } else {
            job.boxScript = DefaultBoxScriptName(pointList);
            job.shownBoxScript = job.boxScript;
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace csvtotav
