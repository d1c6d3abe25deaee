// A whole generation run over arbitrary point list bytes, with at most one
// failing read or write, against a model built from the whole-buffer line
// rules and the step-by-step number text: the script is the preamble, one BOX line per point and the
// postamble, or the run fails with the first failure's message, file and
// line (a number's: its place among the model's lines, each ended by an LF)
// and the script file holds exactly what reached it before. Both files are closed
// afterwards and the point list file is never written (MemoryFileSystem).
//
// Every input is run twice, writing the BOX lines on the run's own thread
// and on a second one.
//
// Input: byte 0 picks the box size text, bytes 1-2 seed the sizes the
// reads deliver, byte 3 may pick a write or a read that fails; then the
// decimal separator (TakeSeparator: byte 4, and byte 5 where byte 4 says
// so); the rest is the point list file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "box_line_by_definition.h"
#include "box_script.h"
#include "extended.h"
#include "fuzz_check.h"
#include "fuzz_separator.h"
#include "generation_run.h"
#include "io_failure.h"
#include "memory_file_system.h"
#include "number_text.h"
#include "point_list_model.h"
#include "run_failure.h"

namespace {

using namespace csvtotav;
using namespace csvtotav::fuzz;
using csvtotav::test::BoxLineByDefinition;

constexpr std::size_t kHeaderSize = 4;
constexpr const char* kColorCode = "72";

// Box sizes that pass, fail at parsing or fail at narrowing (4e308: its half
// is beyond the largest double), under "." or ","; then sizes written with
// the separator in the place of "#", whatever byte it is.
constexpr const char* kBoxSizes[] = {
    "10", "0",   "-10",  "2.5", "0,5",    "1",  "3e308", "4e308", "", "1e-400", "1e4999", "12345678901234567890",
    "x",  "2#5", " #5 ", "#",   "-#25e1", "1#",
};

std::string BoxSizeText(std::uint8_t selector, char separator)
{
    std::string text = kBoxSizes[selector % std::size(kBoxSizes)];
    for (char& c : text) {
        c = c == '#' ? separator : c;
    }
    return text;
}

struct Outcome {
    std::string script;
    std::optional<std::string> failure;
    FailureFile file = FailureFile::kNone;  // of the failure
    std::uint64_t line = 0;
};

// What the run must give without any injected write failure: the script up
// to the first failure, and that failure.
Outcome ModelRun(const std::string& boxSize, const ModelLines& lines, IoCode readFailure)
{
    ExtendedPrecisionScope precision;
    Outcome outcome;
    const auto write = [&](std::string_view text) {
        outcome.script += text;
        outcome.script += "\r\n";
    };
    for (const char* text : {"ECOFF", "SAVESETTINGS", "SELSAVE", "FSTYLE solid", "LWIDTH 0"}) {
        write(text);
    }
    write(std::string("COLOR ") + kColorCode);
    FailureFile file = FailureFile::kNone;
    std::uint64_t lineNumber = 0;
    try {
        const double half = NarrowToDouble(ParseDecimal(boxSize) / Extended::FromUint64(2));
        file = FailureFile::kPointList;
        for (const std::string& line : lines.lines) {
            ++lineNumber;
            const auto texts = ModelSplit(line);
            if (!texts) {
                continue;
            }
            const double x = NarrowToDouble(ParseDecimal(texts->first));
            const double y = NarrowToDouble(ParseDecimal(texts->second));
            write(BoxLineByDefinition(x, y, half));
        }
        lineNumber = 0;  // a failed read names no line
        if (lines.readFails) {
            throw RunFailure(FailureCause::kFileOperation, IoFailureMessage(readFailure));
        }
        for (const char* text : {"SELREST", "GETSETTINGS", "ECON"}) {
            write(text);
        }
    } catch (const RunFailure& failure) {
        outcome.failure = failure.Message();
        outcome.file = file;
        outcome.line = lineNumber;
    }
    return outcome;
}

// The same with write number `failingWrite` failing: writes pass whole
// blocks while lines gather, and the rest at the close.
Outcome WithFailingWrite(Outcome outcome, std::size_t failingWrite, IoCode code)
{
    if (failingWrite == 0) {
        return outcome;
    }
    const std::size_t before = (failingWrite - 1) * kBoxScriptBlockSize;
    if (outcome.script.size() >= failingWrite * kBoxScriptBlockSize) {
        outcome.failure = IoFailureMessage(code);  // a full block's write, before any later failure
        outcome.file = FailureFile::kBoxScript;
        outcome.line = 0;
    } else if (outcome.script.size() > before) {
        if (!outcome.failure) {
            outcome.failure = IoFailureMessage(code);  // the last write, at the close
            outcome.file = FailureFile::kBoxScript;
        }
    } else {
        return outcome;  // there is no such write
    }
    outcome.script.resize(before);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeaderSize) {
        return 0;
    }
    const std::uint8_t boxSizeSelector = data[0];
    const std::uint64_t chunkSeed = data[1] | (std::uint64_t{data[2]} << 8);
    const std::size_t failingWrite = data[3] < 32 ? 1 + data[3] % 32 : 0;
    const std::size_t failingRead = data[3] >= 32 && data[3] < 64 ? 1 + data[3] % 32 : 0;
    data += kHeaderSize;
    size -= kHeaderSize;
    char separator = '.';
    if (!TakeSeparator(data, size, separator)) {
        return 0;
    }
    SetDecimalSeparator(separator);
    const std::string boxSize = BoxSizeText(boxSizeSelector, separator);
    const std::string_view pointList(reinterpret_cast<const char*>(data), size);

    const ModelLines lines =
        ModelPointLines(pointList, FailingReadOffset(pointList.size(), chunkSeed, failingRead, kPointListBlockSize));
    // Both ways of running: the BOX lines written as each point is read, and
    // on a second thread while the next points are read.
    for (const bool secondThread : {false, true}) {
        test::MemoryFileSystem fileSystem = DealtPointList(pointList, chunkSeed);
        fileSystem.failingRead = failingRead;
        fileSystem.failingWrite = failingWrite;
        std::optional<std::string> failure;
        FailureFile file = FailureFile::kNone;
        std::uint64_t line = 0;
        {
            ScopedFileSystem scope(fileSystem);
            RunOptions options;
            options.secondThread = secondThread;
            try {
                GenerateBoxScript(kPointListName, kBoxScriptName, boxSize, kColorCode, options);
            } catch (const RunFailure& caught) {
                failure = caught.Message();
                file = caught.File();
                line = caught.Line();
            }
        }

        const Outcome expected =
            WithFailingWrite(ModelRun(boxSize, lines, fileSystem.readFailure), failingWrite, fileSystem.writeFailure);
        FUZZ_CHECK(!fileSystem.AnyOpen());
        FUZZ_CHECK_TEXT(fileSystem.Misuse(), "");
        FUZZ_CHECK(failure.has_value() == expected.failure.has_value());
        if (failure) {
            FUZZ_CHECK_TEXT(*failure, *expected.failure);
            FUZZ_CHECK(file == expected.file);
            FUZZ_CHECK(line == expected.line);
        }
        FUZZ_CHECK_TEXT(fileSystem.BoxScript(), expected.script);
    }
    return 0;
}
