#include "box_script.h"

#include <algorithm>
#include <cstring>

#include "box_line.h"
#include "extended.h"
#include "io_failure.h"
#include "number_text.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

// Passes the buffer to the file in one write. The bytes are dropped whether
// or not the write succeeds: nothing is retried.
void Flush(BoxScriptWriter& writer)
{
    const IoCode code = CurrentFileSystem().Write(writer.file, writer.buffer.get(), writer.count);
    writer.count = 0;
    if (code != kIoSuccess) {
        throw RunFailure(IoFailureMessage(code), FailureFile::kBoxScript);
    }
}

void Append(BoxScriptWriter& writer, const char* data, std::size_t size)
{
    while (size > 0) {
        const std::size_t take = std::min(size, writer.blockSize - writer.count);
        std::memcpy(writer.buffer.get() + writer.count, data, take);
        writer.count += take;
        data += take;
        size -= take;
        if (writer.count == writer.blockSize) {
            Flush(writer);
        }
    }
}

}  // namespace

BoxScriptWriter CreateBoxScriptWriter(const std::string& name, FileHandle beingRead, std::size_t blockSize)
{
    FileSystem& fileSystem = CurrentFileSystem();
    BoxScriptWriter writer;
    if (const IoCode code = fileSystem.CreateForWriting(name, beingRead, writer.file); code != kIoSuccess) {
        throw RunFailure(IoFailureMessage(code), FailureFile::kBoxScript);
    }
    // A kind that cannot be told is as unknown as one that is known to be
    // neither a disk file, a device nor a pipe.
    FileKind kind = FileKind::Unknown;
    if (fileSystem.KindOf(writer.file, kind) != kIoSuccess || kind == FileKind::Unknown) {
        fileSystem.Close(writer.file);  // the refusal is what the user needs to see
        throw RunFailure(IoFailureMessage(kIoUnknownFileKind), FailureFile::kBoxScript);
    }
    writer.lineAtOnce = kind == FileKind::Character;
    writer.blockSize = blockSize == 0 ? kBoxScriptBlockSize : blockSize;
    writer.buffer.reset(new char[writer.blockSize]);
    writer.open = true;
    return writer;
}

void WriteScriptLine(BoxScriptWriter& writer, std::string_view text)
{
    Append(writer, text.data(), text.size());
    Append(writer, "\r\n", 2);
    if (writer.lineAtOnce && writer.count > 0) {
        Flush(writer);
    }
}

void CloseBoxScriptWriter(BoxScriptWriter& writer)
{
    if (!writer.open) {
        return;
    }
    writer.open = false;
    FileSystem& fileSystem = CurrentFileSystem();
    IoCode first = kIoSuccess;
    if (writer.count > 0) {
        first = fileSystem.Write(writer.file, writer.buffer.get(), writer.count);
        writer.count = 0;
    }
    const IoCode closed = fileSystem.Close(writer.file);
    if (first == kIoSuccess) {
        first = closed;
    }
    if (first != kIoSuccess) {
        throw RunFailure(IoFailureMessage(first), FailureFile::kBoxScript);
    }
}

void WriteBoxLine(BoxScriptWriter& writer, double x, double y, double h, char separator)
{
    if (writer.blockSize - writer.count >= kBoxLineMaxLength + 2) {
        char* const out = writer.buffer.get() + writer.count;
        const std::size_t length = FormatBoxLineUnderScope(out, x, y, h, separator);
        out[length] = '\r';
        out[length + 1] = '\n';
        writer.count += length + 2;
        if (writer.count == writer.blockSize || writer.lineAtOnce) {
            Flush(writer);
        }
        return;
    }
    char line[kBoxLineMaxLength];
    WriteScriptLine(writer, std::string_view(line, FormatBoxLineUnderScope(line, x, y, h, separator)));
}

}  // namespace csvtotav
