// csv2tav: the generation run from the command line, for one file or many.

#include <chrono>
#include <optional>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "command_line.h"
#include "extended.h"
#include "generation_run.h"
#include "messages.h"
#include "number_text.h"
#include "run_failure.h"
#include "svg_preview.h"

namespace {

using csvtotav::CommandLine;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void WriteError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }


// The one-line progress display on a terminal: it appears only once a run
// has taken kDelay, is redrawn at most every kRedraw, and is cleared before
// anything else is written to standard error.
class ProgressLine {
public:
    ProgressLine(const std::string& name, const std::string& pointList) : name_(csvtotav::EscapeForTerminal(name))
    {
        struct stat status {};
        if (stat(pointList.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            size_ = static_cast<std::uint64_t>(status.st_size);
        }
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
        char text[512];
        int length = 0;
        if (size_ > 0) {
            length = std::snprintf(text, sizeof text, "\rcsv2tav: %.200s: %.1f of %.1f MiB read (%d%%), %llu points\033[K",
                                   name_.c_str(), static_cast<double>(progress.bytesRead) / kMiB,
                                   static_cast<double>(size_) / kMiB,
                                   static_cast<int>(100 * progress.bytesRead / size_),
                                   static_cast<unsigned long long>(progress.pointsWritten));
        } else {
            length = std::snprintf(text, sizeof text, "\rcsv2tav: %.200s: %.1f MiB read, %llu points\033[K",
                                   name_.c_str(), static_cast<double>(progress.bytesRead) / kMiB,
                                   static_cast<unsigned long long>(progress.pointsWritten));
        }
        if (length > 0) {
            WriteError(std::string_view(text, static_cast<std::size_t>(length)));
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

// Converts one file, and draws its preview where one is asked for; reports
// every failure and answers false when there was one.
bool RunJob(const csvtotav::Job& job, const csvtotav::Plan& plan, const CommandLine& commandLine, double half,
            bool showProgress)
{
    csvtotav::RunOptions options;
    options.readBlockSize = commandLine.blockSize;
    options.writeBlockSize = commandLine.blockSize;
    options.secondThread = true;
    ProgressLine progress(job.shownName, job.pointList);
    if (showProgress) {
        options.progress = [&progress](const csvtotav::RunProgress& now) { progress.Update(now); };
    }
    // Created before the run, so that a preview that cannot be written
    // stops the command before the script is touched.
    std::optional<csvtotav::SvgPreview> preview;
    if (!plan.svg.empty()) {
        try {
            preview.emplace(plan.svg, half, commandLine.blockSize);
        } catch (const csvtotav::RunFailure& failure) {
            WriteError(csvtotav::MessageLine(plan.shownSvg, 0, failure.Message()));
            return false;
        }
        options.pointRead = [&preview](const csvtotav::Point& point) { preview->Add(point); };
    }

    bool succeeded = true;
    try {
        csvtotav::GenerateBoxScript(job.pointList, job.boxScript, commandLine.boxSizeText, commandLine.colorCodeText,
                                    options);
    } catch (const csvtotav::RunFailure& failure) {
        progress.Clear();
        WriteError(csvtotav::FailureLine(failure, job.shownName, job.shownBoxScript));
        succeeded = false;
    }
    progress.Clear();

    if (preview) {
        try {
            preview->Finish(succeeded);
        } catch (const csvtotav::RunFailure& failure) {
            WriteError(csvtotav::MessageLine(plan.shownSvg, 0, failure.Message()));
            succeeded = false;
        }
    }
    return succeeded;
}

int UsageError(const std::string& problem)
{
    WriteError("csv2tav: " + csvtotav::EscapeForTerminal(problem) + "\nTry 'csv2tav --help' for more information.\n");
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const csvtotav::ParsedCommandLine parsed = csvtotav::ParseCommandLine(arguments);
    if (!parsed.usageError.empty()) {
        return UsageError(parsed.usageError);
    }
    const CommandLine& commandLine = parsed.commandLine;
    if (commandLine.action == CommandLine::Action::Help) {
        const std::string_view usage = csvtotav::UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
    }
    if (commandLine.action == CommandLine::Action::Version) {
        std::fputs("csv2tav " CSVTOTAV_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
    }

    // Nothing is touched before the whole command line is known to be sound.
    const csvtotav::Plan plan = csvtotav::PlanJobs(commandLine);
    if (!plan.usageError.empty()) {
        return UsageError(plan.usageError);
    }

    // A reader that goes away must give a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (commandLine.decimalSeparator) {
        csvtotav::SetDecimalSeparator(*commandLine.decimalSeparator);
    } else {
        csvtotav::LoadDecimalSeparator();
    }

    // The box size is read once, before any script is emptied: a size that
    // is no number fails every run with the run's own message, said of each
    // point list, and touches nothing. (The window empties its script first.)
    double half = 0;
    try {
        csvtotav::ExtendedPrecisionScope precision;
        half = csvtotav::NarrowToDouble(csvtotav::ParseDecimal(commandLine.boxSizeText) /
                                        csvtotav::Extended::FromUint64(2));
    } catch (const csvtotav::RunFailure& failure) {
        for (const csvtotav::Job& job : plan.jobs) {
            WriteError(csvtotav::FailureLine(failure, job.shownName, job.shownBoxScript));
        }
        return kExitFailure;
    }

    const bool showProgress = !commandLine.quiet && isatty(STDERR_FILENO) == 1;
    bool anyFailed = false;
    for (const csvtotav::Job& job : plan.jobs) {
        if (!RunJob(job, plan, commandLine, half, showProgress)) {
            anyFailed = true;
        }
    }
    return anyFailed ? kExitFailure : kExitSuccess;
}
