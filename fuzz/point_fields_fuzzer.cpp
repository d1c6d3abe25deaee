// Field mode's reader over arbitrary bytes, delivered in blocks of varied
// sizes, against the whole-buffer model of its records: the same records in
// the same order, with the same fields and lines, a quote left open and a
// failed read said exactly where the model meets them.
//
// Input: byte 0 picks the reader's block size, bytes 1-2 seed the sizes the
// reads deliver, byte 3 may pick a read that fails and, where odd, keeps
// only the first one to four fields of each record, byte 4 is the field
// separator (CR, LF and the double quote, which cannot be one, stand for
// ";", "\t" and ","); the rest is the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "block_sizes.h"
#include "field_record_model.h"
#include "fuzz_check.h"
#include "io_failure.h"
#include "memory_file_system.h"
#include "point_fields.h"
#include "point_list_model.h"
#include "run_failure.h"

namespace {

using namespace csvtotav;
using namespace csvtotav::fuzz;

constexpr std::size_t kHeaderSize = 5;

char SeparatorOf(std::uint8_t byte)
{
    switch (byte) {
    case '\r':
        return ';';
    case '\n':
        return '\t';
    case '"':
        return ',';
    default:
        return static_cast<char>(byte);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeaderSize) {
        return 0;
    }
    const std::size_t blockSize = BlockSizeOf(data[0]);
    const std::uint64_t chunkSeed = data[1] | (std::uint64_t{data[2]} << 8);
    const std::size_t failingRead = data[3] < 48 ? 1 + data[3] % 24 : 0;
    const char separator = SeparatorOf(data[4]);
    const std::size_t wanted = data[3] % 2 == 0 ? kMostFields : 1 + (data[3] >> 1) % 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize);

    test::MemoryFileSystem fileSystem = DealtPointList(bytes, chunkSeed);
    fileSystem.failingRead = failingRead;
    ScopedFileSystem scope(fileSystem);
    FileHandle file;
    FUZZ_CHECK(fileSystem.OpenForReading(kPointListName, file) == kIoSuccess);

    // Taken the way a run takes them: a record, then the end test.
    FieldLayout layout;
    layout.separator = separator;
    FieldReader reader(file, layout, blockSize);
    std::vector<test::ModelRecord> records;
    std::optional<RunFailure> failure;
    try {
        do {
            if (ReadFieldRecord(reader, wanted)) {
                const std::vector<std::string> fields(reader.fields.begin(), reader.fields.end());
                records.push_back({reader.lineNumber, fields});
            }
        } while (!AtEndOfFields(reader));
    } catch (const RunFailure& caught) {
        failure = caught;
    }

    const test::ModelRecords model =
        test::ModelFieldRecords(bytes, separator, FailingReadOffset(bytes.size(), chunkSeed, failingRead, blockSize));
    FUZZ_CHECK(records.size() == model.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(records[i].line == model.records[i].line);
        FUZZ_CHECK(records[i].fields.size() == std::min(model.records[i].fields.size(), wanted));
        for (std::size_t f = 0; f < records[i].fields.size(); ++f) {
            FUZZ_CHECK_TEXT(records[i].fields[f], model.records[i].fields[f]);
        }
    }
    FUZZ_CHECK(failure.has_value() == (model.readFails || model.quoteFailureLine != 0));
    FUZZ_CHECK_TEXT(fileSystem.Misuse(), "");
    if (failure) {
        FUZZ_CHECK(failure->File() == FailureFile::kPointList);
        if (model.readFails) {
            FUZZ_CHECK_TEXT(failure->Message(), IoFailureMessage(fileSystem.readFailure));
        } else {
            FUZZ_CHECK_TEXT(failure->Message(), model.quoteFailure);
            FUZZ_CHECK(failure->Line() == model.quoteFailureLine);
        }
        return 0;
    }

    // The end is final: asking again reads nothing and finds nothing.
    const std::size_t reads = fileSystem.Reads();
    FUZZ_CHECK(AtEndOfFields(reader));
    FUZZ_CHECK(!ReadFieldRecord(reader, wanted));
    FUZZ_CHECK(fileSystem.Reads() == reads);
    FUZZ_CHECK(fileSystem.Close(file) == kIoSuccess);
    FUZZ_CHECK_TEXT(fileSystem.Misuse(), "");
    return 0;
}
