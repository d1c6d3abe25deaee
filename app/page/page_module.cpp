// The page's module: one generation run over the browser's files, as the
// window's Create starts it, with csv2tav's field options and its preview.
// It runs in the page's worker, which calls csvtotav_page_run once per run
// and reads the outcome with csvtotav_page_message.

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser_file_system.h"
#include "failure_display.h"
#include "field_options.h"
#include "generation_run.h"
#include "number_text.h"
#include "point_fields.h"
#include "run_failure.h"
#include "shown_text.h"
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

// How a run draws its preview.
enum class PreviewMode {
    kNone = 0,
    // From a random sample of at most kPreviewSample points, whatever the
    // file holds: the time and memory it takes are bounded.
    kSample = 1,
    // Every box, as csv2tav --svg draws it: for the user who asks for it.
    kWhole = 2,
};

// Points in a sampled preview. The page's main thread draws the picture,
// in a time that grows with its boxes: 20,000 held it for about 3 s under
// load (measured at 1,000,000 points).
constexpr std::size_t kPreviewSample = 2000;

// Reservoir sampling (Vitter's algorithm R): after n points each is in the
// sample with the same chance. The generator is seeded alike on every run,
// so a file gives the same picture each time.
class PointSample {
public:
    void Add(const csvtotav::Point& point)
    {
        ++seen_;
        if (points_.size() < kPreviewSample) {
            points_.push_back(point);
            return;
        }
        const std::uint64_t slot = Next() % seen_;
        if (slot < kPreviewSample) {
            points_[slot] = point;
        }
    }
    const std::vector<csvtotav::Point>& Points() const { return points_; }
    std::uint64_t Seen() const { return seen_; }

private:
    std::uint64_t Next()  // xorshift64*
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

    std::vector<csvtotav::Point> points_;
    std::uint64_t seen_ = 0;
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// The last run's, until the next run.
std::string g_message;
std::uint64_t g_pointsRead = 0;
std::uint64_t g_failedLine = 0;  // 0: no failure on a point list line

// The field options as csv2tav reads them, so that they take the same texts
// ("tab", column names, "2,1") and are refused with the same words, but in
// the page's names. An empty text is an option not given; none given reads
// lines, as the window does. Gives the problem, or "" with `layout` set.
std::string FieldLayoutOf(std::string_view fieldSeparator, std::string_view columns, std::string_view quote,
                          bool header, char decimalSeparator, std::optional<csvtotav::FieldLayout>& layout)
{
    csvtotav::FieldOptions options(csvtotav::kPageNames);
    std::string problem;
    if (!fieldSeparator.empty() && problem.empty()) {
        problem = options.Separator(fieldSeparator);
    }
    if (!columns.empty() && problem.empty()) {
        problem = options.Columns(columns);
    }
    if (!quote.empty() && problem.empty()) {
        problem = options.Quote(quote);
    }
    if (header) {
        options.Header();
    }
    if (!problem.empty()) {
        return problem;
    }
    layout = options.Layout();
    if (layout) {
        return csvtotav::SeparatorClash(layout->separator, decimalSeparator, csvtotav::kPageNames);
    }
    return "";
}

// A failure as the error box shows it, with the point list's texts shown as
// csv2tav shows them: control bytes, bytes that are no UTF-8 and characters
// that show nothing as escapes; and csv2tav's hint, in the page's words, as
// a sentence of its own.
std::string ShownFailure(const csvtotav::RunFailure& failure, const std::optional<csvtotav::FieldLayout>& fields,
                         char decimalSeparator)
{
    std::string text = csvtotav::EscapeForTerminal(csvtotav::FailureDisplayText(failure.Message()));
    if (std::string hint = csvtotav::FailureHint(failure, fields, decimalSeparator, csvtotav::kPageNames);
        !hint.empty()) {
        hint[0] = static_cast<char>(hint[0] - 'a' + 'A');
        text.append("\n").append(csvtotav::EscapeForTerminal(hint)).append(".");
    }
    return text;
}

void ReportProgress(const csvtotav::RunProgress& progress)
{
    // Doubles: exact for any count a browser's file can reach.
    EM_ASM({ Module.runProgress($0, $1); }, static_cast<double>(progress.pointsRead),
           static_cast<double>(progress.bytesRead));
}

PageOutcome Run(const std::string& pointList, const std::string& boxScript, const std::string& preview,
                PreviewMode previewMode, const std::string& boxSize, const std::string& colorCode,
                char decimalSeparator, std::string_view fieldSeparator, std::string_view columns,
                std::string_view quote, bool header)
{
    csvtotav::RunOptions options;
    options.readBlockSize = kPageBlockSize;
    options.writeBlockSize = kPageBlockSize;
    options.progress = ReportProgress;
    g_pointsRead = 0;
    g_failedLine = 0;
    std::string problem = FieldLayoutOf(fieldSeparator, columns, quote, header, decimalSeparator, options.fields);
    if (problem.empty()) {
        problem = csvtotav::ColorTextProblem(colorCode, csvtotav::kPageNames);
    }
    if (!problem.empty()) {
        g_message = csvtotav::EscapeForTerminal(csvtotav::FailureDisplayText(problem));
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
    std::optional<PointSample> sample;
    if (half && previewMode == PreviewMode::kWhole) {
        options.beforeScript = [&] { picture.emplace(preview, *half, kPageBlockSize); };
    } else if (half && previewMode == PreviewMode::kSample) {
        options.beforeScript = [&] { sample.emplace(); };
    }
    options.pointRead = [&picture, &sample](const csvtotav::Point& point) {
        ++g_pointsRead;
        if (picture) {
            picture->Add(point);
        } else if (sample) {
            sample->Add(point);
        }
    };

    PageOutcome outcome = PageOutcome::kConverted;
    g_message.clear();
    try {
        // A size that is no number fails the run where the window's fails.
        if (half) {
            csvtotav::GenerateBoxScript(pointList, boxScript, *half, colorCode, options);
        } else {
            csvtotav::GenerateBoxScript(pointList, boxScript, boxSize, colorCode, options);
        }
    } catch (const csvtotav::RunFailure& failure) {
        g_message = ShownFailure(failure, options.fields, decimalSeparator);
        g_failedLine = failure.File() == csvtotav::FailureFile::kPointList ? failure.Line() : 0;
        outcome = PageOutcome::kFailed;
    } catch (...) {
        g_message = csvtotav::CurrentFailureDisplay().text;
        outcome = PageOutcome::kFailed;
    }
    if (sample) {
        try {
            picture.emplace(preview, *half, kPageBlockSize);
            for (const csvtotav::Point& point : sample->Points()) {
                picture->Add(point);
            }
            picture->SampleOf(sample->Seen());
        } catch (...) {
            if (outcome == PageOutcome::kConverted) {
                g_message = csvtotav::CurrentFailureDisplay().text;
                outcome = PageOutcome::kPreviewFailed;
            }
        }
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
// worker's file table knows them under, how the preview is drawn
// (PreviewMode), the box size and
// colour texts in UTF-8 as typed, the decimal separator, and the field
// options as csv2tav's texts ("" for one not given). Gives a PageOutcome.
EMSCRIPTEN_KEEPALIVE int csvtotav_page_run(const char* pointList, const char* boxScript, const char* preview,
                                           int previewMode, const char* boxSize, const char* colorCode,
                                           char decimalSeparator, const char* fieldSeparator, const char* columns,
                                           const char* quote, int header)
{
    static csvtotav::BrowserFileSystem files;
    const csvtotav::ScopedFileSystem routed(files);
    return static_cast<int>(Run(pointList, boxScript, preview, static_cast<PreviewMode>(previewMode), boxSize,
                                colorCode, decimalSeparator, fieldSeparator, columns, quote, header != 0));
}

// The last run's message: the text to show for a failure, or "". UTF-8,
// every byte of the point list's texts that is not shown as an escape.
EMSCRIPTEN_KEEPALIVE const char* csvtotav_page_message() { return g_message.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t csvtotav_page_message_size() { return g_message.size(); }

// The points the last run read (all of them, or those before its failure),
// and the point list line it failed on (0 for none). Doubles: exact for any
// count a browser's file can reach.
EMSCRIPTEN_KEEPALIVE double csvtotav_page_points() { return static_cast<double>(g_pointsRead); }
EMSCRIPTEN_KEEPALIVE double csvtotav_page_failed_line() { return static_cast<double>(g_failedLine); }

}  // extern "C"
