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
#include "run_failure.h"

namespace csvtotav {

namespace {

constexpr const char* kPreamble[] = {"ECOFF", "SAVESETTINGS", "SELSAVE", "FSTYLE solid", "LWIDTH 0"};
constexpr const char* kColorPrefix = "COLOR ";
constexpr const char* kPostamble[] = {"SELREST", "GETSETTINGS", "ECON"};

// Reads every point of the file, the first line before the first end test,
// and passes each to `take(point, separator)`, which answers whether to go
// on. Calls the progress function every kProgressInterval lines.
template <typename Take>
void ReadPoints(PointListReader& reader, const RunOptions& options, Take&& take)
{
    RunProgress progress;
    std::uint64_t linesUntilProgress = kProgressInterval;
    const char separator = DecimalSeparator();
    std::optional<FieldReader> fields;
    if (options.fields) {
        fields.emplace(reader.file, *options.fields, options.readBlockSize);
    }
    do {
        std::optional<Point> point;
        if (fields) {
            point = ReadNextFieldPoint(*fields);
        } else if (Point plain; TakePlainPoint(reader, separator, plain)) {
            point = plain;
        } else {
            point = ReadNextPoint(reader);
        }
        if (point) {
            if (options.pointRead) {
                options.pointRead(*point);
            }
            if (!take(*point, separator)) {
                return;
            }
            ++progress.pointsWritten;
        }
        if (--linesUntilProgress == 0) {
            linesUntilProgress = kProgressInterval;
            if (options.progress) {
                progress.bytesRead = fields ? fields->bytesRead : reader.bytesRead;
                options.progress(progress);
            }
        }
    } while (fields ? !AtEndOfFields(*fields) : !AtEndOfPoints(reader));
}

// The points of ReadPoints, their BOX lines written on a second thread. A
// failure on either side ends the reading; the points read before it are
// still written, and a failed write, which came first, is the failure shown.
// False, having read nothing, where no thread can be started.
bool WritePointsOnSecondThread(PointListReader& reader, BoxScriptWriter& writer, double half,
                               const RunOptions& options)
{
    std::optional<BoxLineThread> started;
    try {
        started.emplace(writer, half, DecimalSeparator());
    } catch (const std::system_error&) {
        return false;
    }
    BoxLineThread& lines = *started;
    std::vector<Point> batch;
    batch.reserve(kBoxLineBatchPoints);
    std::exception_ptr readFailure;
    try {
        ReadPoints(reader, options, [&](const Point& point, char) {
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

// The run, every failure of which but a failure to allocate is already the
// RunFailure to show.
void RunSteps(const std::string& pointListName, const std::string& boxScriptName, const std::string& boxSizeText,
              const std::string& colorCodeText, const RunOptions& options)
{
    ExtendedPrecisionScope precision;
    FileSystem& fileSystem = CurrentFileSystem();

    // Step 1: the point list file; a failure here has touched nothing.
    FileHandle pointList;
    if (const IoCode code = fileSystem.OpenForReading(pointListName, pointList); code != kIoSuccess) {
        throw RunFailure(IoFailureMessage(code), FailureFile::kPointList);
    }
    bool pointListOpen = true;
    BoxScriptWriter writer;
    try {
        PointListReader reader(pointList, options.readBlockSize);

        // Step 2: from here on an existing box script file has been emptied.
        writer = CreateBoxScriptWriter(boxScriptName, pointList, options.writeBlockSize);

        // Step 3.
        for (const char* line : kPreamble) {
            WriteScriptLine(writer, line);
        }
        WriteScriptLine(writer, kColorPrefix + colorCodeText);

        // Step 4: halved in extended precision before narrowing, so a size
        // between the largest double and twice that still has a half.
        const double half = NarrowToDouble(ParseDecimal(boxSizeText) / Extended::FromUint64(2));

        // Step 5.
        if (!(options.secondThread && WritePointsOnSecondThread(reader, writer, half, options))) {
            ReadPoints(reader, options, [&](const Point& point, char separator) {
                WriteBoxLine(writer, point.x, point.y, half, separator);
                return true;
            });
        }

        // Step 6.
        for (const char* line : kPostamble) {
            WriteScriptLine(writer, line);
        }

        // Steps 7 and 8.
        pointListOpen = false;
        if (const IoCode code = fileSystem.Close(pointList); code != kIoSuccess) {
            throw RunFailure(IoFailureMessage(code), FailureFile::kPointList);
        }
        CloseBoxScriptWriter(writer);
    } catch (...) {
        // Close what is open, the point list file first, keeping every byte
        // written so far. A failure in this closing would only hide the one
        // that stopped the run, which is the one the user must see.
        if (pointListOpen) {
            fileSystem.Close(pointList);
        }
        try {
            CloseBoxScriptWriter(writer);
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

void GenerateBoxScript(const std::string& pointListName, const std::string& boxScriptName,
                       const std::string& boxSizeText, const std::string& colorCodeText, const RunOptions& options)
{
    // Made ahead: telling of a failure to allocate must not need to allocate.
    static const RunFailure outOfMemory("Out of memory");
    try {
        RunSteps(pointListName, boxScriptName, boxSizeText, colorCodeText, options);
    } catch (const std::bad_alloc&) {
        throw outOfMemory;  // the files closed on the way out, as at any failure
    }
}

}  // namespace csvtotav
