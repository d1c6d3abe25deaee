// The point list reader over arbitrary bytes, delivered in blocks of varied
// sizes, against the whole-buffer model: the same lines in the same order,
// the same split of each, and a failed read exactly where the model meets it.
//
// Input: byte 0 picks the reader's block size, bytes 1-2 seed the sizes the
// reads deliver, byte 3 may pick a read that fails; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "block_sizes.h"
#include "fuzz_check.h"
#include "io_failure.h"
#include "memory_file_system.h"
#include "point_list.h"
#include "point_list_model.h"
#include "run_failure.h"

namespace {

using namespace csvtotav;
using namespace csvtotav::fuzz;

constexpr std::size_t kHeaderSize = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeaderSize) {
        return 0;
    }
    const std::size_t blockSize = BlockSizeOf(data[0]);
    const std::uint64_t chunkSeed = data[1] | (std::uint64_t{data[2]} << 8);
    const std::size_t failingRead = data[3] < 48 ? 1 + data[3] % 24 : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize);

    test::MemoryFileSystem fileSystem = DealtPointList(bytes, chunkSeed);
    fileSystem.failingRead = failingRead;
    ScopedFileSystem scope(fileSystem);
    FileHandle file;
    FUZZ_CHECK(fileSystem.OpenForReading(kPointListName, file) == kIoSuccess);

    // Taken the way a run takes them: a line, then the end test.
    PointListReader reader(file, blockSize);
    std::vector<std::string> lines;
    std::optional<std::string> failure;
    try {
        do {
            lines.push_back(ReadPointLine(reader));
        } while (!AtEndOfPoints(reader));
    } catch (const RunFailure& caught) {
        failure = caught.Message();
    }

    const ModelLines model = ModelPointLines(bytes, FailingReadOffset(bytes.size(), chunkSeed, failingRead, blockSize));
    FUZZ_CHECK(lines.size() == model.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK_TEXT(lines[i], model.lines[i]);
        const std::optional<PointTexts> split = SplitPointLine(lines[i]);
        const auto modelSplit = ModelSplit(model.lines[i]);
        FUZZ_CHECK(split.has_value() == modelSplit.has_value());
        if (split) {
            FUZZ_CHECK_TEXT(split->x, modelSplit->first);
            FUZZ_CHECK_TEXT(split->y, modelSplit->second);
        }
    }
    FUZZ_CHECK(failure.has_value() == model.readFails);
    FUZZ_CHECK_TEXT(fileSystem.Misuse(), "");
    if (failure) {
        FUZZ_CHECK_TEXT(*failure, IoFailureMessage(fileSystem.readFailure));
        return 0;
    }

    // The end is final: asking again reads nothing and finds nothing.
    const std::size_t reads = fileSystem.Reads();
    FUZZ_CHECK(AtEndOfPoints(reader));
    FUZZ_CHECK(ReadPointLine(reader).empty());
    FUZZ_CHECK(fileSystem.Reads() == reads);
    FUZZ_CHECK(fileSystem.Close(file) == kIoSuccess);
    FUZZ_CHECK_TEXT(fileSystem.Misuse(), "");
    return 0;
}
