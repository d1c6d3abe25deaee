#include "generation_run.h"

#include <exception>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "box_line_thread.h"
#include "extended.h"
#include "io_failure.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

constexpr const char* kPreamble[] = {"ECOFF", "SAVESETTINGS", "SELSAVE", "FSTYLE solid", "LWIDTH 0"};
constexpr const char* kColorPrefix = "COLOR ";
constexpr const char* kPostamble[] = {"SELREST", "GETSETTINGS", "ECON"};

// Calls the run's progress function, if it has one, every kProgressInterval
// lines read.
class ProgressReport {
public:
    explicit ProgressReport(const RunOptions& options)
        : call_(options.progress)
    {
    }

    void PointRead() { ++progress_.pointsRead; }

    // `bytesRead`: by the reader's every read so far.
    void LineRead(std::uint64_t bytesRead)
    {
        if (--linesUntilCall_ == 0) {
            linesUntilCall_ = kProgressInterval;
            if (call_) {
                progress_.bytesRead = bytesRead;
                call_(progress_);
            }
        }
    }

private:
    const std::function<void(const RunProgress&)>& call_;
    RunProgress progress_;
    std::uint64_t linesUntilCall_ = kProgressInterval;
};

// The two readers under one name each, for the steps the modes share.
std::optional<Point> NextPoint(PointListReader& reader) { return ReadNextPoint(reader); }
std::optional<Point> NextPoint(FieldReader& reader) { return ReadNextFieldPoint(reader); }
bool AtEnd(PointListReader& reader) { return AtEndOfPoints(reader); }
bool AtEnd(FieldReader& reader) { return AtEndOfFields(reader); }

// Reads every point of the file, the first line before the first end test,
// and hands each to the pointRead hook and then to `take(point)`, which
// answers whether to go on.
template <typename Reader, typename Take>
void ReadPoints(Reader& reader, const RunOptions& options, Take&& take)
{
    ProgressReport report(options);
    do {
        if (const std::optional<Point> point = NextPoint(reader)) {
            if (options.pointRead) {
                options.pointRead(*point);
            }
            if (!take(*point)) {
                return;
            }
            report.PointRead();
        }
        report.LineRead(reader.block.bytesRead);
    } while (!AtEnd(reader));
}

// The points of ReadPoints, their BOX lines written on a second thread. A
// failure on either side ends the reading; the points read before it are
// still written, and a failed write, which came first, is the failure shown.
// False, having read nothing, where no thread can be started.
template <typename Reader>
bool WritePointsOnSecondThread(Reader& reader, BoxScriptWriter& writer, double half, char separator,
                               const RunOptions& options)
{
    std::optional<BoxLineThread> started;
    try {
        started.emplace(writer, half, separator);
    } catch (const std::system_error&) {
        return false;
    }
    BoxLineThread& lines = *started;
    std::vector<Point> batch;
    batch.reserve(kBoxLineBatchPoints);
    std::exception_ptr readFailure;
    try {
        ReadPoints(reader, options, [&](const Point& point) {
            batch.push_back(point);
            return batch.size() < kBoxLineBatchPoints || lines.Hand(batch);
        });
    } catch (...) {
        readFailure = std::current_exception();
    }
    if (!batch.empty()) {
        lines.Hand(batch);
    }
    if (const std::exception_ptr writeFailure = lines.Finish()) {
        std::rethrow_exception(writeFailure);
    }
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
    return true;
}

// Reads the header record, where one is to come, and finds the columns it
// names, before any output is touched: a name that is in no header leaves
// them all as they were, for a stream as for a file. Throws RunFailure as
// ReadFieldRecord does, and with ResolveColumns's problem as a sentence
// (a capital first, a full stop last), said of the header's line, or of no
// line where the data holds no record.
void ReadFieldHeader(FieldReader& reader)
{
    if (!reader.headerPending) {
        return;
    }
    std::string problem = ReadHeader(reader);
    if (!problem.empty()) {
        if (problem[0] >= 'a' && problem[0] <= 'z') {
            problem[0] = static_cast<char>(problem[0] - 'a' + 'A');
        }
        problem += '.';
        throw RunFailure(FailureCause::kColumnNames, std::move(problem), FailureFile::kPointList,
                         reader.fieldCount == 0 ? 0 : reader.lineNumber);
    }
}

// Made ahead: telling of a failure to allocate must not need to allocate.
const RunFailure& OutOfMemory()
{
    static const RunFailure outOfMemory(FailureCause::kOutOfMemory, "Out of memory");
    return outOfMemory;
}

// Closes the run's files at `failure`, the point list file first (a failure
// to close it loses nothing and is dropped), then the script with the bytes
// still in its buffer, and throws `failure`, with the script's failure to
// take them as its ClosingFailure: the script is then shorter than `failure`
// says, and the user must learn that too.
[[noreturn]] void CloseAtFailure(OwnedFile& pointList, BoxScriptWriter& writer, const RunFailure& failure)
{
    pointList.Close();
    try {
        CloseBoxScriptWriter(writer);
    } catch (const RunFailure& closing) {
        throw failure.WithClosingFailure(closing);
    }
    throw failure;
}

// What a run is asked to do beside reading its point list, the same from
// its first step to its last.
struct RunRequest {
    const std::string& boxScriptName;
    // The box size: its text, read after the preamble, or half of it read
    // already by the caller.
    std::string_view boxSizeText;
    std::optional<double> halfBoxSize;
    const std::string& colorCodeText;
    const RunOptions& options;
    // Read once, where the run starts: the reader and the BOX lines take it
    // from here.
    char separator;
};

// The steps after choosing the reader, which each failure leaves at once;
// RunSteps closes the files.
template <typename Reader>
void RunReaderSteps(Reader& reader, OwnedFile& pointList, BoxScriptWriter& writer, const RunRequest& request)
{
    const RunOptions& options = request.options;
    const char separator = request.separator;
    if (options.beforeScript) {
        options.beforeScript();
    }

    // From here on an existing box script file has been emptied, whatever
    // happens later in the run.
    if (options.creatingScript) {
        options.creatingScript();
    }
    writer = CreateBoxScriptWriter(request.boxScriptName, pointList.Handle(), options.writeBlockSize);
    if (options.scriptCreated) {
        options.scriptCreated();
    }
    for (const char* line : kPreamble) {
        WriteScriptLine(writer, line);
    }
    WriteScriptLine(writer, kColorPrefix + request.colorCodeText);

    // The box size text is looked at only now, after the preamble.
    const double half = request.halfBoxSize ? *request.halfBoxSize : HalfBoxSize(request.boxSizeText, separator);

    const bool secondThread = options.secondThread && kBoxLineThreadBuilt;
    if (!(secondThread && WritePointsOnSecondThread(reader, writer, half, separator, options))) {
        ReadPoints(reader, options, [&](const Point& point) {
            WriteBoxLine(writer, point.x, point.y, half, separator);
            return true;
        });
    }
    for (const char* line : kPostamble) {
        WriteScriptLine(writer, line);
    }

    // Closing, each failure seen: the point list file, then the script with
    // its last bytes.
    if (const IoCode code = pointList.Close(); code != kIoSuccess) {
        throw IoFailure(code, FailureFile::kPointList);
    }
    CloseBoxScriptWriter(writer);
}

// The steps after opening the point list file, the reader of the run's mode
// chosen once for them all.
void RunOpenedSteps(OwnedFile& pointList, BoxScriptWriter& writer, const RunRequest& request)
{
    const RunOptions& options = request.options;
    if (options.fields) {
        FieldReader reader(pointList.Handle(), *options.fields, options.readBlockSize, request.separator);
        ReadFieldHeader(reader);
        RunReaderSteps(reader, pointList, writer, request);
    } else {
        PointListReader reader(pointList.Handle(), options.readBlockSize, request.separator);
        RunReaderSteps(reader, pointList, writer, request);
    }
}

// The run, every failure of which is already the RunFailure to show, "Out of
// memory" for a failure to allocate. At a failure both files are closed,
// the point list file first, and the script keeps every byte written
// before it.
void RunSteps(const std::string& pointListName, const RunRequest& request)
{
    ExtendedPrecisionScope precision;
    BoxScriptWriter writer;  // declared before the point list file, so closed after it

    // Nothing touched yet: a point list file that cannot be opened leaves
    // the box script file as it was.
    OwnedFile pointList;
    if (const IoCode code = pointList.OpenForReading(pointListName); code != kIoSuccess) {
        throw OpenFailure(code, FailureFile::kPointList);
    }
    try {
        RunOpenedSteps(pointList, writer, request);
    } catch (const RunFailure& failure) {
        CloseAtFailure(pointList, writer, failure);
    } catch (const std::bad_alloc&) {
        CloseAtFailure(pointList, writer, OutOfMemory());
    }
}

}  // namespace

double HalfBoxSize(std::string_view boxSizeText) { return HalfBoxSize(boxSizeText, DecimalSeparator()); }

double HalfBoxSize(std::string_view boxSizeText, char separator)
{
    return WithProcessArithmetic([&]<typename E>() {
        using Text = NumberText<E>;
        typename E::PrecisionScope precision;
        return Text::NarrowToDouble(Text::ParseDecimal(boxSizeText, separator) / E::FromUint64(2));
    });
}

void GenerateBoxScript(const std::string& pointListName, const std::string& boxScriptName,
                       const std::string& boxSizeText, const std::string& colorCodeText, const RunOptions& options)
{
    try {
        RunSteps(pointListName,
                 RunRequest{boxScriptName, boxSizeText, std::nullopt, colorCodeText, options, DecimalSeparator()});
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();  // the files closed on the way out, as at any failure
    }
}

void GenerateBoxScript(const std::string& pointListName, const std::string& boxScriptName, double halfBoxSize,
                       const std::string& colorCodeText, const RunOptions& options)
{
    try {
        RunSteps(pointListName, RunRequest{boxScriptName, {}, halfBoxSize, colorCodeText, options, DecimalSeparator()});
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

}  // namespace csvtotav
