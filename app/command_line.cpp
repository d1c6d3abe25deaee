/*
 * Turns the program's arguments into a CommandLine and then into a Plan of jobs, refusing a
 * command line whose parts do not go together as a usage error. ParseCommandLine reads the
 * arguments left to right: options fill fields of the CommandLine, and the field options are
 * gathered into a FieldLayout that is kept only if one of them appeared. It then checks the point
 * list names against -o and --svg. PlanJobs takes a CommandLine without a usage error. It maps "-"
 * to the standard streams, names default scripts, compares file identities of outputs with each
 * other and with inputs, and checks column names against regular files' headers.
 * FieldSeparatorProblem is asked once the decimal separator is known.
 */
#include "command_line.h"

#include <map>

#include "console.h"
#include "file_identity.h"
#include "file_system.h"

namespace csvtotav {

namespace {

// The usage text below spells out the default block size.
static_assert(kCommandLineBlockSize == 65536, "say the new default of --block-size in kUsage");

// Printed by UsageText. Of the defaults it states, only the block size is checked against the
// code, by the static_assert above.
constexpr std::string_view kUsage =
    "Usage: csv2tav [options] POINTS...\n"
    "Writes a Tav box script for each point list file: a fixed preamble, one BOX line\n"
    "(a square of the given size centred on the point) per point, a fixed postamble.\n"
    "\n"
    // clang-format off
    "  -o SCRIPT               the box script to write (only with one POINTS; \"-\" for\n"
    "                          standard output); without it, each POINTS is written\n"
    "                          beside itself with the extension \".scr\"\n"
    "  --size TEXT             box size, a number text (default \"10\")\n"
    "  --color TEXT            colour code for the COLOR line (default \"72\")\n"
    "  --decimal-separator C   one character (default: the user's locale)\n"
    "  --block-size N          bytes per read and per write (default 65536; 128 is the\n"
    "                          window's write pattern)\n"
    "  --svg FILE              also write an SVG preview of the boxes (one POINTS only)\n"
    "  --field-separator C     split fields at C, one byte or \"tab\" (default \",\")\n"
    "  --columns X,Y           the fields of x and y, as numbers from 1 or as names\n"
    "                          in the header line (default 1,2)\n"
    "  --header                the first line names the columns and holds no point\n"
    "  -q, --quiet             never show the progress line\n"
    "  --version               print the version and the arithmetic in use\n"
    "  -h, --help              print this help\n"
    // clang-format on
    "\n"
    "POINTS \"-\" reads standard input (then -o is needed); a POINTS that is not a\n"
    "regular file needs -o. A command line on which two outputs are one file, or an\n"
    "output is a POINTS, is refused before any file is touched.\n"
    "\n"
    "A line is split at its last comma into x and y, unless one of --field-separator,\n"
    "--columns and --header asks for fields: then a line is split at every field\n"
    "separator outside double quotes (a quoted field may hold the separator, line\n"
    "ends and \"\" for a quote), and a UTF-8 byte-order mark is dropped.\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any failed (each failure is\n"
    "reported as \"csv2tav: FILE:LINE: message.\"), 2 for a usage error (nothing is\n"
    "touched), 128 + N when ended by signal N (130 for SIGINT, 143 for SIGTERM).\n";

// Only decimal digits are taken: no sign, space or "0x". Leading zeros are allowed, so "00128"
// gives 128.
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
        // Checked after every digit, so the running value never exceeds kLargestBlockSize before
        // the next multiply by ten, and a long digit string fails instead of wrapping round.
        if (value > kLargestBlockSize) {
            return false;
        }
    }
    // Written before the zero test, so "0" stores 0 and still answers false; the caller treats
    // false as a usage error either way.
    size = value;
    return value >= 1;
}

// A column number (from 1 to kMostFields) or a header name.
bool ParseColumn(std::string_view text, FieldColumn& column)
{
    if (text.empty()) {
        return false;
    }
    // Any non-digit makes the whole text a name, stored with the number 0. So "1a", "-1" and "x"
    // are all names, to be looked up in the header line later.
    if (text.find_first_not_of("0123456789") != std::string_view::npos) {
        column = FieldColumn{0, std::string(text)};
        return true;
    }
    // All digits from here. "007" gives 7, and "0" gives false through the test at the end.
    std::size_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::size_t>(c - '0');
        if (value > kMostFields) {
            return false;
        }
    }
    column = FieldColumn{value, {}};
    return value >= 1;
}

// "X,Y": the only comma parts them, so a name that holds one is chosen by
// its number instead.
bool ParseColumns(std::string_view text, FieldLayout& layout)
{
    // Exactly one comma is needed. "1,2" gives x column 1 and y column 2. "a,b,c" fails on the
    // second comma, and "1," fails because its empty y part is refused by ParseColumn.
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && text.find(',', comma + 1) == std::string_view::npos &&
           ParseColumn(text.substr(0, comma), layout.x) && ParseColumn(text.substr(comma + 1), layout.y);
}

// The colour text goes into the script's COLOR line as it stands, so a
// line end in it would add a line of its own to the script, and any other
// control byte is no part of a colour code either.
std::string ColorTextProblem(std::string_view text)
{
    // Only bytes below 32 are refused; bytes from 128 up pass because of the unsigned cast. The
    // first one found decides the message: for "7\t2" it ends "holds byte 9 (tab)", and a byte
    // without a name in the switch gets only its number. An empty answer means the text is
    // acceptable.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32) {
            continue;
        }
        std::string name;
        switch (byte) {
        case '\0':
            name = " (NUL)";
            break;
        case '\t':
            name = " (tab)";
            break;
        case '\n':
            name = " (LF)";
            break;
        case '\r':
            name = " (CR)";
            break;
        case 27:
            name = " (ESC)";
            break;
        default:
            break;
        }
        return "--color cannot hold a control byte (below 32), but holds byte " + std::to_string(byte) + name;
    }
    return "";
}

// The shown names of the standard streams; Quoted leaves these two bare and puts every other name
// in single quotes.
constexpr std::string_view kStandardInputShown = "standard input";
constexpr std::string_view kStandardOutputShown = "standard output";

std::string Quoted(const std::string& shownName)
{
    if (shownName == kStandardInputShown || shownName == kStandardOutputShown) {
        return shownName;
    }
    return "'" + shownName + "'";
}

}  // namespace

// A view of a constexpr string, so it stays valid for the whole program.
std::string_view UsageText() { return kUsage; }

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments)
{
    ParsedCommandLine parsed;
    CommandLine& line = parsed.commandLine;
    // Copies parsed as it stands when called, with the problem set; every caller returns that copy
    // at once.
    const auto fail = [&parsed](std::string problem) {
        parsed.usageError = std::move(problem);
        return parsed;
    };

    // The field options go here first. They reach line.fields only if readFields was set, so that
    // a plain run keeps the last-comma split.
    FieldLayout fields;
    bool readFields = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // "-", an empty argument and anything not starting with '-' are point lists, as is every
        // argument after "--", even "-o". An empty name is taken here and refused by the checks
        // after the loop.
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
        // Only long options are split at the first '='. "--color=a=b" gives the value "a=b" and
        // "--size=" gives an empty value, while "-o=x" stays whole and is reported as an unknown
        // option.
        if (argument.starts_with("--")) {
            if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
                inlineValue = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
            }
        }
        // An inline value always wins. Otherwise the next argument is consumed and i moves past
        // it, so the loop does not read it again. At the end of the arguments this answers false.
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
        // Sets the action only when no "=value" was given, and answers whether the flag was
        // accepted.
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
            // Returning here means later arguments, even bad ones, are never checked, and no point
            // list is needed for --help.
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
            // Stored as given; whether it is a number is not checked here.
            line.boxSizeText = value;
        } else if (argument == "--color") {
            if (!takeValue(value)) {
                return fail("--color needs a text");
            }
            // Control bytes are refused first, with their own message; only then is the text
            // converted by ScriptTextFromArgument, whose refusal is prefixed with the option's
            // name.
            if (const std::string problem = ColorTextProblem(value); !problem.empty()) {
                return fail(problem);
            }
            std::string refusal;
            std::optional<std::string> scriptText = ScriptTextFromArgument(value, refusal);
            if (!scriptText) {
                return fail("--color: " + refusal);
            }
            line.colorCodeText = *std::move(scriptText);
        } else if (argument == "--decimal-separator") {
            // size() counts bytes, so a character that takes more than one byte in UTF-8 is
            // refused.
            if (!takeValue(value) || value.size() != 1) {
                return fail("--decimal-separator needs exactly one character");
            }
            line.decimalSeparator = value[0];
        } else if (argument == "--block-size") {
            if (!takeValue(value) || !ParseBlockSize(value, line.blockSize)) {
                return fail("--block-size needs a number of bytes from 1 to " + std::to_string(kLargestBlockSize));
            }
        } else if (argument == "--field-separator") {
            if (!takeValue(value)) {
                return fail("--field-separator needs one byte, or \"tab\"");
            }
            // The word "tab" is the only multi-byte value taken. For "ab" the message ends "'ab'
            // is 2 bytes".
            if (value.size() != 1 && value != "tab") {
                return fail("--field-separator needs one byte, or \"tab\"; '" + std::string(value) + "' is " +
                            std::to_string(value.size()) + " bytes");
            }
            fields.separator = value == "tab" ? '\t' : value[0];
            // The double quote opens a quoted field, and CR and LF end lines, so none of them can
            // also split fields.
            if (fields.separator == '"' || fields.separator == '\r' || fields.separator == '\n') {
                return fail("--field-separator cannot be the double quote, CR or LF");
            }
            // Set even when the separator given is the default ",", so any field option switches
            // to field splitting.
            readFields = true;
        } else if (argument == "--columns") {
            if (!takeValue(value) || !ParseColumns(value, fields)) {
                return fail("--columns needs X,Y: two column numbers from 1 to " + std::to_string(kMostFields) +
                            ", or names from the header line");
            }
            readFields = true;
        } else if (argument == "--header") {
            if (inlineValue) {
                return fail("--header takes no value");
            }
            fields.header = true;
            readFields = true;
        } else if (argument == "-o") {
            // "-" is kept as typed here; PlanJobs turns it into standard output.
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

    if (readFields) {
        line.fields = std::move(fields);
    }
    // The checks below run in this order, and only the first that fails is reported.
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
    // At least one name exists here. If there are several, "-" was refused above, so standard
    // input can only be the single point list.
    const bool fromStandardInput = line.pointLists[0] == kStandardStreamArgument;
    if (fromStandardInput && !line.boxScript) {
        return fail("reading standard input needs -o SCRIPT");
    }
    // "-o -" alone, or "--svg -" alone, is allowed; only both together are refused.
    if (line.svg && *line.svg == kStandardStreamArgument && line.boxScript &&
        *line.boxScript == kStandardStreamArgument) {
        return fail("the box script and the preview cannot both go to standard output");
    }
    return parsed;
}

// The last dot is cut only when it lies after componentStart. So a dot in a directory name is
// kept, and a name whose last component starts with its only dot keeps that dot. Example: if the
// component starts at 5 in "data/in.csv", the dot at 8 is past it, and the result is
// "data/in.scr"; "a.b.csv" in the same way becomes "a.b.scr".
std::string DefaultBoxScriptName(std::string_view pointListName)
{
    const std::size_t componentStart = LastComponentStart(pointListName);
    const std::size_t dot = pointListName.find_last_of('.');
    std::string name(pointListName);
    if (dot != std::string_view::npos && dot > componentStart) {
        name.resize(dot);
    }
    return name + ".scr";
}

Plan PlanJobs(const CommandLine& commandLine)
{
    Plan plan;
    std::vector<Job>& jobs = plan.jobs;
    for (const std::string& pointList : commandLine.pointLists) {
        Job job;
        const bool fromStandardInput = pointList == kStandardStreamArgument;
        job.pointList = fromStandardInput ? StandardInputName() : pointList;
        job.shownName = fromStandardInput ? std::string(kStandardInputShown) : pointList;
        // One -o serves every job, but ParseCommandLine lets -o through only with a single point
        // list.
        if (commandLine.boxScript) {
            const bool toStandardOutput = *commandLine.boxScript == kStandardStreamArgument;
            job.boxScript = toStandardOutput ? StandardOutputName() : *commandLine.boxScript;
            job.shownBoxScript = toStandardOutput ? std::string(kStandardOutputShown) : *commandLine.boxScript;
        } else {
            // The first point list that fails this check stops planning, and the jobs planned so
            // far are left in the plan.
            if (!NamesRegularFileOrNothing(pointList)) {
                plan.usageError = "'" + pointList + "' is not a regular file, so its box script needs -o";
                return plan;
            }
            job.boxScript = DefaultBoxScriptName(pointList);
            job.shownBoxScript = job.boxScript;
        }
        jobs.push_back(std::move(job));
    }
    if (commandLine.svg) {
        const bool toStandardOutput = *commandLine.svg == kStandardStreamArgument;
        plan.svg = toStandardOutput ? StandardOutputName() : *commandLine.svg;
        plan.shownSvg = toStandardOutput ? std::string(kStandardOutputShown) : *commandLine.svg;
    }

    // Every output against the outputs before it and against every input.
    std::map<FileIdentity, std::string> outputs;  // what each is, for the message
    // Inputs whose identity is not known, and character devices, are left out, so an output is
    // never refused for matching one of them.
    std::map<FileIdentity, std::string> inputs;
    for (const Job& job : jobs) {
        const FileIdentity input = IdentityOf(job.pointList);
        if (input.known && !input.characterDevice) {
            // emplace keeps the first description when two point lists are one file.
            inputs.emplace(input, job.shownName == kStandardInputShown
                                      ? job.shownName
                                      : "the point list file " + Quoted(job.shownName));
        }
    }
    // An output whose identity is not known is accepted without being recorded, so later outputs
    // are not compared with it. On a clash this sets plan.usageError and answers false, and the
    // caller returns the plan at once.
    const auto addOutput = [&](const std::string& name, std::string role) {
        const FileIdentity output = IdentityOf(name);
        if (!output.known) {
            return true;
        }
        if (const auto earlier = outputs.find(output); earlier != outputs.end()) {
            // Example: "the box script of 'a.csv' ('p.scr') and the SVG preview ('p.scr') are one
            // file".
            plan.usageError = earlier->second + " and " + role + " are one file";
            return false;
        }
        if (const auto input = inputs.find(output); input != inputs.end()) {
            plan.usageError = role + " is " + input->second + ", which is only read";
            return false;
        }
        outputs.emplace(output, std::move(role));
        return true;
    };
    // Scripts are entered in job order and the preview last, so a clash between the preview and a
    // script names the script as the earlier output.
    for (const Job& job : jobs) {
        if (!addOutput(job.boxScript,
                       "the box script of " + Quoted(job.shownName) + " (" + Quoted(job.shownBoxScript) + ")")) {
            return plan;
        }
    }
    if (commandLine.svg && !addOutput(plan.svg, "the SVG preview (" + Quoted(plan.shownSvg) + ")")) {
        return plan;
    }

    // Only a regular file can be read twice: any other's header is the run's.
    if (commandLine.fields) {
        for (const Job& job : jobs) {
            if (job.shownName == kStandardInputShown || !NamesRegularFileOrNothing(job.pointList)) {
                continue;
            }
            // The first point list whose header does not give the asked columns ends the planning
            // with that problem.
            if (const std::string problem = ColumnNameProblem(job.pointList, *commandLine.fields); !problem.empty()) {
                plan.usageError = Quoted(job.shownName) + ": " + problem;
                return plan;
            }
        }
    }
    return plan;
}

// Empty when no field option was given, since the last-comma split has no field separator, or when
// the two separators differ. Example: with "--field-separator ," and the decimal separator ',',
// both are ',', and the message is returned.
std::string FieldSeparatorProblem(const CommandLine& commandLine, char decimalSeparator)
{
    if (!commandLine.fields || commandLine.fields->separator != decimalSeparator) {
        return "";
    }
    return "the field separator and the decimal separator are both '" + std::string(1, decimalSeparator) +
           "'; set one apart with --field-separator or --decimal-separator";
}

}  // namespace csvtotav
