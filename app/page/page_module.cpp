// The page's module: one generation run over the browser's files, as the
// window's Create starts it, with csv2tav's field options and its preview.
// It runs in the page's worker, which calls csvtotav_page_run once per run
// and reads the outcome with csvtotav_page_message.

#include <emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser_file_system.h"
#include "command_line.h"
#include "failure_display.h"
#include "generation_run.h"
#include "number_text.h"
#include "run_failure.h"
#include "svg_preview.h"

namespace {

// Bytes per read and per write. Each read is one slice of the File, and each
// slice costs the same whatever its size, so small ones are slow: 1 MiB
// slices took a quarter of the time of 64 KiB ones in Chromium. The bytes
// written are the same at every size.
constexpr std::size_t kPageBlockSize = std::size_t{1} << 20;

// What a run ended with, as the page tells it apart.
enum class PageOutcome {
    kConverted = 0,       // the whole script and the preview were written
    kFailed = 1,          // the run failed: the message is the window's error box text
    kOptionsRefused = 2,  // a field option is unusable: no file was touched
    kPreviewFailed = 3,   // the script is whole; only the preview failed
};

std::string g_message;  // the last run's, until the next run

// The field options as csv2tav reads them, so that they take the same texts
// ("tab", column names, "2,1") and are refused with the same words. An empty
// text is an option not given; none given reads lines, as the window does.
// Gives the usage problem, or "" with `layout` set.
std::string FieldLayoutOf(std::string_view fieldSeparator, std::string_view columns, bool header, char decimalSeparator,
                          std::optional<csvtotav::FieldLayout>& layout)
{
    std::vector<std::string_view> arguments;
    if (!fieldSeparator.empty()) {
        arguments.insert(arguments.end(), {"--field-separator", fieldSeparator});
    }
    if (!columns.empty()) {
        arguments.insert(arguments.end(), {"--columns", columns});
    }
    if (header) {
        arguments.push_back("--header");
    }
    // The command line needs a point list and its script; this run names
    // its own files.
    arguments.insert(arguments.end(), {csvtotav::kStandardStreamArgument, "-o", csvtotav::kStandardStreamArgument});
    const csvtotav::ParsedCommandLine parsed = csvtotav::ParseCommandLine(arguments);
    if (!parsed.usageError.empty()) {
        return parsed.usageError;
    }
    if (std::string problem = csvtotav::FieldSeparatorProblem(parsed.commandLine, decimalSeparator);
        !problem.empty()) {
        return problem;
    }
    layout = parsed.commandLine.fields;
    return "";
}

void ReportProgress(const csvtotav::RunProgress& progress)
{
    // Doubles: exact for any count a browser's file can reach.
    EM_ASM({ Module.runProgress($0, $1); }, static_cast<double>(progress.pointsRead),
           static_cast<double>(progress.bytesRead));
}

PageOutcome Run(const std::string& pointList, const std::string& boxScript, const std::string& preview,
                const std::string& boxSize, const std::string& colorCode, char decimalSeparator,
                std::string_view fieldSeparator, std::string_view columns, bool header)
{
    csvtotav::RunOptions options;
    options.readBlockSize = kPageBlockSize;
    options.writeBlockSize = kPageBlockSize;
    options.progress = ReportProgress;
    if (std::string problem = FieldLayoutOf(fieldSeparator, columns, header, decimalSeparator, options.fields);
        !problem.empty()) {
        g_message = std::move(problem);
        return PageOutcome::kOptionsRefused;
    }
    csvtotav::SetDecimalSeparator(decimalSeparator);

    // The preview is drawn as csv2tav draws it, created once the point list
    // is open. A box size that is no number draws none: the run then fails
    // with that message, as the window's does, after creating the script.
    std::optional<double> half;
    try {
        half = csvtotav::HalfBoxSize(boxSize);
    } catch (const csvtotav::RunFailure&) {
    }
    std::optional<csvtotav::SvgPreview> picture;
    if (half && !preview.empty()) {
        options.beforeScript = [&] { picture.emplace(preview, *half, kPageBlockSize); };
        options.pointRead = [&picture](const csvtotav::Point& point) { picture->Add(point); };
    }

    PageOutcome outcome = PageOutcome::kConverted;
    g_message.clear();
    try {
        csvtotav::GenerateBoxScript(pointList, boxScript, boxSize, colorCode, options);
    } catch (...) {
        g_message = csvtotav::CurrentFailureDisplay().text;
        outcome = PageOutcome::kFailed;
    }
    if (picture) {
        try {
            picture->Finish(outcome == PageOutcome::kConverted);
        } catch (...) {
            if (outcome == PageOutcome::kConverted) {
                g_message = csvtotav::CurrentFailureDisplay().text;
                outcome = PageOutcome::kPreviewFailed;
            }
        }
    }
    return outcome;
}

}  // namespace

extern "C" {

// One run: the point list, the script and the preview by the names the
// worker's file table knows them under (no preview for ""), the box size and
// colour texts in UTF-8 as typed, the decimal separator, and the field
// options as csv2tav's texts ("" for one not given). Gives a PageOutcome.
EMSCRIPTEN_KEEPALIVE int csvtotav_page_run(const char* pointList, const char* boxScript, const char* preview,
                                           const char* boxSize, const char* colorCode, char decimalSeparator,
                                           const char* fieldSeparator, const char* columns, int header)
{
    static csvtotav::BrowserFileSystem files;
    const csvtotav::ScopedFileSystem routed(files);
    return static_cast<int>(Run(pointList, boxScript, preview, boxSize, colorCode, decimalSeparator, fieldSeparator,
                                columns, header != 0));
}

// The last run's message: the text to show for a failure, or "". It may
// hold a NUL byte (one quoted from the point list), hence its size.
EMSCRIPTEN_KEEPALIVE const char* csvtotav_page_message() { return g_message.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t csvtotav_page_message_size() { return g_message.size(); }

}  // extern "C"
