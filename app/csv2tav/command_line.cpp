#include "command_line.h"

#include <map>

#include "console.h"
#include "field_options.h"
#include "file_identity.h"
#include "file_system.h"
#include "help_options.h"
#include "messages.h"
#include "user_locale.h"

namespace csvtotav {

namespace {

// The usage text below spells out the default block size.
static_assert(kCommandLineBlockSize == 65536, "say the new default of --block-size in kUsageStart");

// The usage text up to the help options' line (kHelpOptionsLine, each
// platform's own), and from there.
constexpr std::string_view kUsageStart =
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
    "  --decimal-separator C   one byte (default: the user's locale)\n"
    "  --block-size N          bytes per read and per write (default 65536; 128 is the\n"
    "                          window's write pattern); a terminal gets each line at\n"
    "                          its end instead, any other device whole blocks too\n"
    "  --svg FILE              also write an SVG preview of the boxes (one POINTS only)\n"
    "  --field-separator C     split fields at C, one byte or \"tab\" (default \",\")\n"
    "  --columns X,Y           the fields of x and y, as numbers from 1 or as names\n"
    "                          in the header line (default 1,2)\n"
    "  --header                the first line names the columns and holds no point\n"
    "  --quote Q               '\"' (default): a field may be quoted; none: quotes are\n"
    "                          text, and every field separator splits\n"
    "  -q, --quiet             never show the progress line\n"
    "  --version               print the version and the arithmetic in use\n";
// clang-format on
constexpr std::string_view kUsageEnd =
    "\n"
    "POINTS \"-\" reads standard input (then -o is needed); a POINTS that is not a\n"
    "regular file needs -o. A command line on which two outputs are one file, or an\n"
    "output is a POINTS, is refused before any file is touched.\n"
    "\n"
    "A line is split at its last comma into x and y, unless one of --field-separator,\n"
    "--columns, --quote and --header asks for fields (each does, even at its default\n"
    "value): then a line is split at every field separator outside double quotes (a\n"
    "quoted field may hold the separator, line ends and \"\" for a quote, and ends at\n"
    "its closing quote), and a UTF-8 byte-order mark is dropped.\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any failed (each failure is\n"
    "reported as \"csv2tav: FILE:LINE: message.\"), 2 for a usage error (nothing is\n"
    "touched), 128 + N when ended by signal N (130 for SIGINT, 143 for SIGTERM, and\n"
    "141, quietly, for SIGPIPE: standard output's reader has gone).\n";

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

// The argument as the run takes it (RunTextFromUser); or nothing, and
// the usage error that names the option and the character refused, a
// sentence as the window's refusal is.
std::optional<std::string> OptionTextForRun(std::string_view option, std::string_view argument, std::string& problem)
{
    std::string refusal;
    std::optional<std::string> text = RunTextFromUser(argument, refusal);
    if (!text) {
        problem = std::string(option) + ": " + refusal + ".";
    }
    return text;
}

constexpr std::string_view kStandardInputShown = "standard input";
constexpr std::string_view kStandardOutputShown = "standard output";

// A name as a plan's usage error shows it: quoted and escaped.
std::string Quoted(const std::string& shownName)
{
    if (shownName == kStandardInputShown || shownName == kStandardOutputShown) {
        return shownName;
    }
    // Built by appending: g++ 12 at -O3 takes "'" + a temporary for a copy
    // that may overlap itself (a false -Wrestrict).
    std::string quoted = "'";
    quoted += EscapeNameForTerminal(shownName);
    quoted += '\'';
    return quoted;
}

// One option on the command line, its name and how it takes a value:
// "--name=value" carries its value; every other option that takes one takes
// the next argument, whatever it looks like.
class OptionArgument {
public:
    // The option at arguments[index]; taking its value from the next argument
    // moves `index` on to it.
    OptionArgument(const std::vector<std::string_view>& arguments, std::size_t& index)
        : arguments_(arguments)
        , index_(index)
        , name_(arguments[index])
    {
        if (name_.starts_with("--")) {
            if (const std::size_t equals = name_.find('='); equals != std::string_view::npos) {
                inlineValue_ = name_.substr(equals + 1);
                name_ = name_.substr(0, equals);
            }
        }
    }

    std::string_view Name() const { return name_; }

    // Whether a value was given with "=", which an option without one refuses.
    bool HasInlineValue() const { return inlineValue_.has_value(); }

    // The option's value, or none where the command line ends first.
    std::optional<std::string_view> Value()
    {
        if (inlineValue_) {
            return inlineValue_;
        }
        if (index_ + 1 >= arguments_.size()) {
            return std::nullopt;
        }
        return arguments_[++index_];
    }

private:
    const std::vector<std::string_view>& arguments_;
    std::size_t& index_;
    std::string_view name_;
    std::optional<std::string_view> inlineValue_;
};

// The text options: the box size and the colour code, texts of the run.
std::string ReadRunTextOption(OptionArgument& option, CommandLine& line)
{
    const std::string_view name = option.Name();
    const std::optional<std::string_view> value = option.Value();
    if (!value) {
        return std::string(name) + " needs a text";
    }
    const bool size = name == "--size";
    if (!size) {
        if (std::string problem = ColorTextProblem(*value, kCommandLineNames); !problem.empty()) {
            return problem;
        }
    }
    // A text of the run, which its failure quotes.
    std::string refusal;
    std::optional<std::string> text = OptionTextForRun(name, *value, refusal);
    if (!text) {
        return refusal;
    }
    (size ? line.boxSizeText : line.colorCodeText) = *std::move(text);
    return "";
}

// The field options, any of which reads fields.
std::string ReadFieldOption(OptionArgument& option, FieldOptions& fields)
{
    const std::string_view name = option.Name();
    if (name == "--header") {
        if (option.HasInlineValue()) {
            return "--header takes no value";
        }
        fields.Header();
        return "";
    }
    const std::optional<std::string_view> value = option.Value();
    if (name == "--quote") {
        return fields.Quote(value);
    }
    // The separator is one byte of the run's encoding, and a column name is
    // compared byte for byte with the header, a text of the run. The comma
    // and the digits keep their bytes there: every ANSI code page keeps
    // ASCII, and no second byte of a double-byte character is below 0x40.
    std::optional<std::string> text;
    if (value) {
        std::string refusal;
        text = OptionTextForRun(name, *value, refusal);
        if (!text) {
            return refusal;
        }
    }
    const std::optional<std::string_view> forRun = text ? std::optional<std::string_view>(*text) : std::nullopt;
    if (name == "--field-separator") {
        return fields.Separator(forRun, value);  // a problem quotes it as typed
    }
    return fields.Columns(forRun);
}

// One option and its value, into the command line; gives the usage error, or
// "". --help and --version set the action, after which nothing is read.
std::string ReadOption(OptionArgument& option, CommandLine& line, FieldOptions& fields)
{
    const std::string_view name = option.Name();
    const auto flag = [&](std::string_view shown) {
        return option.HasInlineValue() ? std::string(shown) + " takes no value" : std::string();
    };
    if (name == "-h" || name == "--help" || name == "--version") {
        std::string problem = flag(name == "--version" ? "--version" : "--help");
        if (problem.empty()) {
            line.action = name == "--version" ? CommandLine::Action::Version : CommandLine::Action::Help;
        }
        return problem;
    }
    if (name == "-q" || name == "--quiet") {
        line.quiet = true;
        return flag("--quiet");
    }
    if (name == "--size" || name == "--color") {
        return ReadRunTextOption(option, line);
    }
    if (name == "--field-separator" || name == "--columns" || name == "--quote" || name == "--header") {
        return ReadFieldOption(option, fields);
    }
    if (name == "--decimal-separator") {
        const std::optional<std::string_view> value = option.Value();
        if (!value) {
            return "--decimal-separator needs one byte";
        }
        // One byte of the run's encoding, as --field-separator's.
        std::string refusal;
        const std::optional<std::string> separator = OptionTextForRun(name, *value, refusal);
        if (!separator) {
            return refusal;
        }
        if (separator->size() != 1) {
            return "--decimal-separator needs one byte; '" + std::string(*value) + "' is " +
                   std::to_string(separator->size()) + " bytes";
        }
        line.decimalSeparator = separator->front();
        return "";
    }
    if (name == "--block-size") {
        const std::optional<std::string_view> value = option.Value();
        if (!value || !ParseBlockSize(*value, line.blockSize)) {
            return "--block-size needs a number of bytes from 1 to " + std::to_string(kLargestBlockSize);
        }
        return "";
    }
    if (name == "-o" || name == "--svg") {
        const std::optional<std::string_view> value = option.Value();
        if (!value || value->empty()) {
            return std::string(name) + " needs a file name";
        }
        (name == "-o" ? line.boxScript : line.svg) = std::string(*value);
        return "";
    }
    return "unknown option '" + std::string(name) + "'";
}

// The usage error of point list names and outputs that do not go together,
// or "".
std::string NamesProblem(const CommandLine& line)
{
    const std::size_t count = line.pointLists.size();
    if (count == 0) {
        return "no point list file given";
    }
    if (count > 1 && line.boxScript) {
        return "-o names one box script, but " + std::to_string(count) + " point list files were given";
    }
    if (count > 1 && line.svg) {
        return "--svg needs exactly one point list file";
    }
    for (const std::string& name : line.pointLists) {
        if (name.empty()) {
            return "a point list file name is empty";
        }
        if (name == kStandardStreamArgument && count > 1) {
            return "'-' (standard input) cannot be one of several point list files";
        }
    }
    if (line.pointLists[0] == kStandardStreamArgument && !line.boxScript) {
        return "reading standard input needs -o SCRIPT";
    }
    if (line.svg && *line.svg == kStandardStreamArgument && line.boxScript &&
        *line.boxScript == kStandardStreamArgument) {
        return "the box script and the preview cannot both go to standard output";
    }
    return "";
}

}  // namespace

std::string_view UsageText()
{
    static const std::string usage = std::string(kUsageStart) + std::string(kHelpOptionsLine) + std::string(kUsageEnd);
    return usage;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments)
{
    ParsedCommandLine parsed;
    CommandLine& line = parsed.commandLine;
    FieldOptions fields(kCommandLineNames);
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (kSlashQuestionMarkIsHelp && !optionsEnded && argument == "/?") {
            line.action = CommandLine::Action::Help;
            return parsed;  // nothing after it matters, as after --help
        }
        if (optionsEnded || argument == kStandardStreamArgument || argument.empty() || argument[0] != '-') {
            line.pointLists.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        OptionArgument option(arguments, i);
        parsed.usageError = ReadOption(option, line, fields);
        if (!parsed.usageError.empty() || line.action != CommandLine::Action::Run) {
            return parsed;  // nothing after --help or --version matters
        }
    }
    line.fields = fields.Layout();
    parsed.usageError = NamesProblem(line);
    return parsed;
}

std::string DefaultBoxScriptName(std::string_view givenName)
{
    const std::string_view pointListName = NameAsOpened(givenName);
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
        if (commandLine.boxScript) {
            const bool toStandardOutput = *commandLine.boxScript == kStandardStreamArgument;
            job.boxScript = toStandardOutput ? StandardOutputName() : *commandLine.boxScript;
            job.shownBoxScript = toStandardOutput ? std::string(kStandardOutputShown) : *commandLine.boxScript;
        } else {
            if (!NamesRegularFileOrNothing(pointList)) {
                plan.usageError = Quoted(pointList) + " is not a regular file, so its box script needs -o";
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
    std::map<FileIdentity, std::string> inputs;
    for (const Job& job : jobs) {
        const FileIdentity input = IdentityOf(job.pointList);
        if (input.known && !input.characterDevice) {
            inputs.emplace(input, job.shownName == kStandardInputShown
                                      ? job.shownName
                                      : "the point list file " + Quoted(job.shownName));
        }
    }
    const auto addOutput = [&](const std::string& name, std::string role) {
        const FileIdentity output = IdentityOf(name);
        if (!output.known) {
            return true;
        }
        if (const auto earlier = outputs.find(output); earlier != outputs.end()) {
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
        for (Job& job : jobs) {
            job.fields = commandLine.fields;
            if (job.shownName == kStandardInputShown || !NamesRegularFileOrNothing(job.pointList)) {
                continue;
            }
            if (const std::string problem = ColumnNameProblem(job.pointList, *commandLine.fields, &*job.fields);
                !problem.empty()) {
                plan.usageError = Quoted(job.shownName) + ": " + ShownRunText(problem);
                return plan;
            }
        }
    }
    return plan;
}

std::string FieldSeparatorProblem(const CommandLine& commandLine, char decimalSeparator)
{
    if (!commandLine.fields || commandLine.fields->separator != decimalSeparator) {
        return "";
    }
    return SeparatorClash(commandLine.fields->separator, decimalSeparator, kCommandLineNames);
}

}  // namespace csvtotav
