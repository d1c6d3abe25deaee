// csv2tav: the generation run from the command line, for one file or many.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic_choice.h"
#include "command_line.h"
#include "console.h"
#include "csv2tav.h"
#include "field_options.h"
#include "file_identity.h"
#include "file_system.h"
#include "generation_run.h"
#include "io_failure.h"
#include "messages.h"
#include "number_text.h"
#include "run_failure.h"
#include "svg_preview.h"
#include "user_locale.h"

namespace {

using csvtotav::CommandLine;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// 128 + SIGPIPE's 13: what a shell shows for a filter the signal ended.
constexpr int kExitClosedOutput = 141;

#ifdef SIGPIPE
// Whether SIGPIPE was ignored when the program started: then it ends with
// kExitClosedOutput rather than by the signal, as a filter that inherits the
// ignored signal does.
bool g_closedPipeSignalIgnored = false;
#endif

void WriteError(std::string_view text) { csvtotav::WriteStandardError(text); }

// Writes "csv2tav: NAME: TEXT\n", NAME escaped. Built by appending, as are
// the progress line and the usage error: g++ 12 at -O3 takes "literal" + a
// temporary std::string for a copy that may overlap itself (a false
// -Wrestrict of the inlined insert).
void WriteNamedLine(std::string_view name, std::string_view text)
{
    std::string message = csvtotav::EscapeNameForTerminal(name);
    message += ": ";
    message += text;
    std::string line = "csv2tav: ";
    line += csvtotav::BoundedMessage(message);
    line += '\n';
    WriteError(line);
}

// "csv2tav: MESSAGE\n" after `clearLine`, MESSAGE (shown already) bounded.
std::string ShownLine(const std::string& clearLine, std::string_view shown)
{
    std::string line = clearLine;
    line += "csv2tav: ";
    line += csvtotav::BoundedMessage(shown);
    line += '\n';
    return line;
}

// Standard output's reader has gone (csv2tav points.csv -o - | head): the
// program ends at once and quietly, as a filter does, by SIGPIPE where the
// signal was not ignored when it started, else with kExitClosedOutput (and
// so on Windows, which has no such signal). A picture being written beside
// its name is removed first.
[[noreturn]] void EndOnClosedOutput()
{
    if (const std::string* beside = csvtotav::InterruptRemoves().exchange(nullptr)) {
        csvtotav::CurrentFileSystem().Remove(*beside);  // nothing is told: a failure has nowhere to go
    }
    std::fflush(stderr);
#ifdef SIGPIPE
    if (!g_closedPipeSignalIgnored) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
#endif
    std::_Exit(kExitClosedOutput);
}

// Whether the failure is a write to standard output whose reader has gone.
bool ClosesStandardOutput(const csvtotav::RunFailure& failure, const std::string& name)
{
    return failure.Code() == csvtotav::kIoPipeClosed && name == csvtotav::StandardOutputName();
}

// Writes the text on standard output through the file layer, so that a
// failed write (a full disk, a reader gone) is reported as a run's would be.
// Lines end as the system ends them (WithSystemLineEnds).
int PrintOnStandardOutput(std::string_view text)
{
    csvtotav::FileSystem& files = csvtotav::PlatformFileSystem();
    csvtotav::FileHandle output;
    csvtotav::IoCode code = files.CreateForWriting(csvtotav::StandardOutputName(), csvtotav::FileHandle{}, output);
    if (code == csvtotav::kIoSuccess) {
        const std::string lines = csvtotav::WithSystemLineEnds(text);
        code = files.Write(output, lines.data(), lines.size());
        const csvtotav::IoCode closed = files.Close(output);
        if (code == csvtotav::kIoSuccess) {
            code = closed;
        }
    }
    if (code == csvtotav::kIoPipeClosed) {
        EndOnClosedOutput();
    }
    if (code != csvtotav::kIoSuccess) {
        WriteError(csvtotav::MessageLine("standard output", 0, csvtotav::IoFailure(code)));
        return kExitFailure;
    }
    return kExitSuccess;
}

// The one-line progress display on a terminal: it appears only once a run
// has taken kDelay, is redrawn at most every kRedraw, and is cleared before
// anything else is written to standard error.
class ProgressLine {
public:
    ProgressLine(const std::string& name, const std::string& pointList)
        : name_(name)
        , size_(csvtotav::RegularFileSize(pointList).value_or(0))
    {
    }

    void Update(const csvtotav::RunProgress& progress)
    {
        const Clock::time_point now = Clock::now();
        if (now - start_ < kDelay || (shown_ && now - lastDrawn_ < kRedraw)) {
            return;
        }
        lastDrawn_ = now;
        shown_ = true;
        constexpr double kMiB = 1024.0 * 1024.0;
        char status[128];
        int length = 0;
        if (size_ > 0) {
            length = std::snprintf(status, sizeof status, ": %.1f of %.1f MiB read (%d%%), %llu points",
                                   static_cast<double>(progress.bytesRead) / kMiB, static_cast<double>(size_) / kMiB,
                                   static_cast<int>(100 * progress.bytesRead / size_),
                                   static_cast<unsigned long long>(progress.pointsRead));
        } else {
            length = std::snprintf(status, sizeof status, ": %.1f MiB read, %llu points",
                                   static_cast<double>(progress.bytesRead) / kMiB,
                                   static_cast<unsigned long long>(progress.pointsRead));
        }
        if (length > 0) {
            // Asked at every redraw: the terminal may have been resized.
            const std::size_t columns =
                csvtotav::ProgressColumns(csvtotav::StandardErrorColumns(), std::getenv("COLUMNS"));
            std::string line = "\r";
            line += csvtotav::ProgressText(name_, std::string_view(status, static_cast<std::size_t>(length)), columns);
            line += "\033[K";
            WriteError(line);
        }
    }

    void Clear()
    {
        if (shown_) {
            WriteError("\r\033[K");
            shown_ = false;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDelay{1000};
    static constexpr std::chrono::milliseconds kRedraw{200};

    std::string name_;
    std::uint64_t size_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_;
    bool shown_ = false;
};

// What an interrupt says during one run, as far as the run has come: an
// output is named as untouched until its creation begins, as being opened
// while that may block (a FIFO without a reader), and as incomplete once it
// is created. The preview is created only once the script is; where it is
// written beside its name, the earlier picture is as it was until the whole
// new one is moved into place.
struct InterruptTexts {
    InterruptTexts(const csvtotav::Job& job, const csvtotav::Plan& plan, const std::string& clearLine)
    {
        const std::string script = FirstTouchOfScript(job.shownBoxScript, job.boxScript);
        const std::string pointList = csvtotav::EscapeNameForTerminal(job.shownName);
        const std::string openingScript = pointList + ": interrupted while opening " +
                                          csvtotav::EscapeNameForTerminal(job.shownBoxScript) + " for writing";
        if (plan.svg.empty()) {
            beforeOutputs = ShownLine(clearLine, "interrupted before " + script);
            creatingScript = ShownLine(clearLine, openingScript);
            scriptCreated = ShownLine(clearLine, pointList + ": interrupted; the script is incomplete");
        } else {
            const std::string untouched = PictureUntouched(plan.shownSvg, plan.svg);
            beforeOutputs = ShownLine(clearLine, "interrupted before " + script + "; " + untouched);
            creatingScript = ShownLine(clearLine, openingScript + "; " + untouched);
            scriptCreated = ShownLine(clearLine, pointList + ": interrupted while opening " +
                                                     csvtotav::EscapeNameForTerminal(plan.shownSvg) +
                                                     " for writing; the script is incomplete");
            pictureCreated =
                ShownLine(clearLine, pointList + ": interrupted; the script and the picture are incomplete");
            pictureBeside = ShownLine(clearLine, pointList + ": interrupted; the script is incomplete; " + untouched);
            pictureKept = ShownLine("", untouched);
        }
    }

    std::string beforeOutputs;   // from the start of the run
    std::string creatingScript;  // from right before the script is created
    std::string scriptCreated;   // once it is (and the preview is being created)
    std::string pictureCreated;  // once the preview is created under its own name
    std::string pictureBeside;   // once it is created beside its name
    // Not for an interrupt: what a picture whose own writes failed leaves.
    std::string pictureKept;

private:
    // What the run does to the script first, as "interrupted before" says
    // it: "NAME was created", or "changed" for a file that is there already,
    // or "written" for a device, a pipe or standard output.
    static std::string FirstTouchOfScript(const std::string& shownName, const std::string& name)
    {
        std::string verb = "written";
        if (name != csvtotav::StandardOutputName()) {
            const csvtotav::FileIdentity identity = csvtotav::IdentityOf(name);
            if (csvtotav::RegularFileSize(name)) {
                verb = "changed";
            } else if (identity.known && !identity.exists) {
                verb = "created";
            }
        }
        return csvtotav::EscapeNameForTerminal(shownName) + " was " + verb;
    }

    // "NAME is as it was" for a file that is there already, "NAME was not
    // created", or "nothing was written to NAME" for a device, a pipe or
    // standard output.
    static std::string PictureUntouched(const std::string& shownName, const std::string& name)
    {
        const std::string shown = csvtotav::EscapeNameForTerminal(shownName);
        if (name != csvtotav::StandardOutputName()) {
            const csvtotav::FileIdentity identity = csvtotav::IdentityOf(name);
            if (csvtotav::RegularFileSize(name)) {
                return shown + " is as it was";
            }
            if (identity.known && !identity.exists) {
                return shown + " was not created";
            }
        }
        return "nothing was written to " + shown;
    }
};

// The picture's file: beside its name where the file layer can move it into
// place once it is whole, else under its name. While it is beside its name,
// an interrupt removes it.
class PictureFile {
public:
    PictureFile() = default;
    // A picture never settled (the run left by an exception) is removed.
    ~PictureFile()
    {
        csvtotav::InterruptRemoves().store(nullptr);
        try {
            if (!beside_.empty()) {
                csvtotav::CurrentFileSystem().Remove(beside_);
            }
        } catch (...) {  // the failure that left the run is the one to show
        }
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // The preview on its file; throws RunFailure for a failure to create it.
    void Create(std::optional<csvtotav::SvgPreview>& preview, const std::string& name, double half,
                std::size_t blockSize)
    {
        csvtotav::OwnedFile file;
        const csvtotav::IoCode code = file.CreateBeside(name, beside_);
        if (code == csvtotav::kIoNotSupported) {
            beside_.clear();
            preview.emplace(name, half, blockSize);
            return;
        }
        if (code != csvtotav::kIoSuccess) {
            throw csvtotav::OpenFailure(code, csvtotav::FailureFile::kNone);
        }
        csvtotav::InterruptRemoves().store(&beside_);
        preview.emplace(std::move(file), half, blockSize);
    }

    bool Beside() const { return !beside_.empty(); }

    // Once the preview is destroyed: moves the picture into place where it
    // is `whole`, else removes it, so that the earlier picture stays. Throws
    // RunFailure for a failure of either, having removed the picture.
    void Settle(const std::string& name, bool whole)
    {
        if (beside_.empty()) {
            return;
        }
        csvtotav::FileSystem& files = csvtotav::CurrentFileSystem();
        csvtotav::IoCode code = whole ? files.Replace(beside_, name) : csvtotav::kIoSuccess;
        if (!whole || code != csvtotav::kIoSuccess) {
            const csvtotav::IoCode removed = files.Remove(beside_);
            if (code == csvtotav::kIoSuccess) {
                code = removed;
            }
        }
        csvtotav::InterruptRemoves().store(nullptr);
        beside_.clear();
        if (code != csvtotav::kIoSuccess) {
            throw csvtotav::IoFailure(code);
        }
    }

private:
    std::string beside_;  // the picture's name while it is written beside its own; else empty
};

// Converts one file, and draws its preview where one is asked for; reports
// every failure and answers false when there was one.
bool RunJob(const csvtotav::Job& job, const csvtotav::Plan& plan, const CommandLine& commandLine, double half,
            bool showProgress, const InterruptTexts& interruptTexts)
{
    std::atomic<const std::string*>& interruptText = csvtotav::InterruptText();
    csvtotav::RunOptions options;
    options.readBlockSize = commandLine.blockSize;
    options.writeBlockSize = commandLine.blockSize;
    options.secondThread = true;
    options.fields = job.fields;
    ProgressLine progress(job.shownName, job.pointList);
    if (showProgress) {
        options.progress = [&progress](const csvtotav::RunProgress& now) { progress.Update(now); };
    }
    // Created once the script is, so that a run that cannot open its point
    // list or create its script leaves an earlier picture as it was. A
    // preview that cannot be created is told; the script, emptied by then,
    // is written whole all the same.
    PictureFile pictureFile;
    std::optional<csvtotav::SvgPreview> preview;
    std::optional<csvtotav::RunFailure> previewFailure;
    options.creatingScript = [&] { interruptText.store(&interruptTexts.creatingScript); };
    options.scriptCreated = [&] {
        interruptText.store(&interruptTexts.scriptCreated);
        if (plan.svg.empty()) {
            return;
        }
        try {
            pictureFile.Create(preview, plan.svg, half, commandLine.blockSize);
            interruptText.store(pictureFile.Beside() ? &interruptTexts.pictureBeside : &interruptTexts.pictureCreated);
        } catch (const csvtotav::RunFailure& failure) {
            previewFailure = failure;
        } catch (const std::bad_alloc&) {
            previewFailure = csvtotav::RunFailure(csvtotav::FailureCause::kOutOfMemory, "Out of memory");
        }
    };
    if (!plan.svg.empty()) {
        options.pointRead = [&preview](const csvtotav::Point& point) {
            if (preview) {
                preview->Add(point);
            }
        };
    }

    bool succeeded = true;
    std::optional<csvtotav::RunFailure> runFailure;
    try {
        csvtotav::GenerateBoxScript(job.pointList, job.boxScript, half, commandLine.colorCodeText, options);
    } catch (const csvtotav::RunFailure& failure) {
        runFailure = failure;
    }
    progress.Clear();
    if ((runFailure && runFailure->File() == csvtotav::FailureFile::kBoxScript &&
         ClosesStandardOutput(*runFailure, job.boxScript)) ||
        (previewFailure && ClosesStandardOutput(*previewFailure, plan.svg))) {
        EndOnClosedOutput();
    }
    if (previewFailure) {
        WriteError(csvtotav::MessageLine(plan.shownSvg, 0, *previewFailure));
        succeeded = false;
    }
    if (runFailure) {
        const csvtotav::RunFailure& failure = *runFailure;
        // The script's own failure first: it is shorter than the run's
        // failure alone would say.
        if (const csvtotav::RunFailure* closing = failure.ClosingFailure()) {
            WriteError(csvtotav::FailureLine(*closing, job.shownName, job.shownBoxScript));
        }
        WriteError(csvtotav::FailureLine(failure, job.shownName, job.shownBoxScript));
        if (const std::string hint = csvtotav::FailureHint(failure, commandLine.fields, csvtotav::DecimalSeparator(),
                                                           csvtotav::kCommandLineNames);
            !hint.empty()) {
            WriteNamedLine(job.shownName, hint);
        }
        succeeded = false;
    }

    if (preview) {
        // A failed run's picture is whole all the same, captioned
        // incomplete; a picture whose own writes failed is not moved into
        // place.
        bool whole = false;
        try {
            preview->Finish(succeeded);
            whole = true;
        } catch (const csvtotav::RunFailure& failure) {
            if (ClosesStandardOutput(failure, plan.svg)) {
                EndOnClosedOutput();
            }
            WriteError(csvtotav::MessageLine(plan.shownSvg, 0, failure));
            succeeded = false;
        }
        preview.reset();
        const bool beside = pictureFile.Beside();
        try {
            pictureFile.Settle(plan.svg, whole);
        } catch (const csvtotav::RunFailure& failure) {
            WriteError(csvtotav::MessageLine(plan.shownSvg, 0, failure));
            whole = false;
            succeeded = false;
        }
        if (beside && !whole) {
            WriteError(interruptTexts.pictureKept);
        }
    }
    return succeeded;
}

// The problem as it is shown, its texts escaped already.
int ShownUsageError(const std::string& shownProblem)
{
    WriteError("csv2tav: " + csvtotav::BoundedMessage(shownProblem) + "\nTry 'csv2tav --help' for more information.\n");
    return kExitUsage;
}

int UsageError(const std::string& problem) { return ShownUsageError(csvtotav::EscapeForTerminal(problem)); }

}  // namespace

int csvtotav::Csv2tav(const std::vector<std::string_view>& arguments)
{
    // A reader that goes away must give a failed write, not end the process,
    // even that of a usage error's message (exit status 2 all the same): a
    // FIFO's reader gone is reported, and standard output's ends the program
    // as the signal would (EndOnClosedOutput), the picture beside its name
    // removed first. Likewise a write beyond the file-size limit (reported
    // like a full disk). (Windows has neither signal: a failed write is all
    // it gives.)
#ifdef SIGPIPE
    g_closedPipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Before any number is read or written, and before the run's second
    // thread: the x87, or the software type where the x87 is shortened.
    csvtotav::ChooseArithmetic();
    const csvtotav::ParsedCommandLine parsed = csvtotav::ParseCommandLine(arguments);
    if (!parsed.usageError.empty()) {
        return UsageError(parsed.usageError);
    }
    const CommandLine& commandLine = parsed.commandLine;
    if (commandLine.action == CommandLine::Action::Help) {
        return PrintOnStandardOutput(csvtotav::UsageText());
    }
    if (commandLine.action == CommandLine::Action::Version) {
        return PrintOnStandardOutput(
            "csv2tav " CSVTOTAV_VERSION "\narithmetic: " + std::string(csvtotav::ArithmeticDescription()) + "\n");
    }

    // Nothing is touched before the whole command line is known to be sound;
    // an interrupt meanwhile (reading a long header) says so.
    static const std::string planning = "csv2tav: interrupted before any file was touched\n";
    std::atomic<const std::string*>& interruptText = csvtotav::InterruptText();
    interruptText.store(&planning);
    csvtotav::EndOnInterrupt();
    const csvtotav::Plan plan = csvtotav::PlanJobs(commandLine);
    if (!plan.usageError.empty()) {
        return ShownUsageError(plan.usageError);
    }

    if (commandLine.decimalSeparator) {
        csvtotav::SetDecimalSeparator(*commandLine.decimalSeparator);
    } else {
        csvtotav::LoadDecimalSeparator();
        // Once, before any file: a locale that is named but not installed
        // would otherwise give "." without a word.
        if (const std::optional<csvtotav::MissingLocale> missing = csvtotav::MissingNumericLocale()) {
            WriteError(ShownLine("", "warning: the locale " + csvtotav::EscapeForTerminal(missing->name) + " (" +
                                         missing->variable + ") is not installed: the decimal separator is '" +
                                         csvtotav::EscapeForTerminal(std::string(1, csvtotav::DecimalSeparator())) +
                                         "' (--decimal-separator gives another)"));
        }
    }
    if (const std::string problem = csvtotav::FieldSeparatorProblem(commandLine, csvtotav::DecimalSeparator());
        !problem.empty()) {
        return UsageError(problem);
    }

    // The box size is read once, before any file is touched: a size that is
    // no number is a usage error in the run's own words. (The window empties
    // its script first, and says it of no option.)
    double half = 0;
    try {
        half = csvtotav::HalfBoxSize(commandLine.boxSizeText);
    } catch (const csvtotav::RunFailure& failure) {
        // The message quotes the size as the run took it (on Windows in the
        // ANSI code page).
        std::string problem = "--size: ";
        problem += csvtotav::ShownRunText(failure.Message());
        return ShownUsageError(problem);
    }

    const bool showProgress = !commandLine.quiet && csvtotav::StandardErrorShowsProgress();
    bool anyFailed = false;
    // The progress line, if one is shown, is cleared before the message.
    const std::string clearLine = showProgress ? "\r\033[K" : "";
    const std::string betweenRuns = clearLine + "csv2tav: interrupted\n";
    for (const csvtotav::Job& job : plan.jobs) {
        const InterruptTexts texts(job, plan, clearLine);
        interruptText.store(&texts.beforeOutputs);
        if (!RunJob(job, plan, commandLine, half, showProgress, texts)) {
            anyFailed = true;
        }
        interruptText.store(&betweenRuns);
    }
    interruptText.store(nullptr);
    return anyFailed ? kExitFailure : kExitSuccess;
}
