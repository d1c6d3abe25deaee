#include "box_script.h"

#include <utility>

#include "box_line.h"
#include "extended.h"
#include "io_failure.h"
#include "number_text.h"
#include "run_failure.h"

namespace csvtotav {

BoxScriptWriter CreateBoxScriptWriter(const std::string& name, FileHandle beingRead, std::size_t blockSize)
{
    OwnedFile file;
    if (const IoCode code = file.CreateForWriting(name, beingRead); code != kIoSuccess) {
        throw OpenFailure(code, FailureFile::kBoxScript);
    }
    // A kind that cannot be told is as unknown as one that is known to be
    // neither a disk file, a device nor a pipe. The file closes as the
    // refusal leaves.
    FileKind kind = FileKind::Unknown;
    if (file.KindOf(kind) != kIoSuccess || kind == FileKind::Unknown) {
        throw IoFailure(kIoUnknownFileKind, FailureFile::kBoxScript);
    }
    BoxScriptWriter writer;
    writer.lineAtOnce = kind == FileKind::Terminal;
    // Room for the longest BOX line beyond the block: every line is then
    // formatted in place, also where it will straddle two blocks.
    writer.blocks = BlockWriter(std::move(file), blockSize == 0 ? kBoxScriptBlockSize : blockSize,
                                FailureFile::kBoxScript, kBoxLineMaxLength + 2);
    return writer;
}

void WriteScriptLine(BoxScriptWriter& writer, std::string_view text)
{
    writer.blocks.Write(text);
    writer.blocks.Write("\r\n");
    if (writer.lineAtOnce) {
        writer.blocks.Flush();
    }
}

void CloseBoxScriptWriter(BoxScriptWriter& writer) { writer.blocks.Close(); }

void WriteBoxLine(BoxScriptWriter& writer, double x, double y, double h, char separator)
{
    if (char* const out = writer.blocks.Room(kBoxLineMaxLength + 2)) {
        const std::size_t length = FormatBoxLineUnderScope(out, x, y, h, separator);
        out[length] = '\r';
        out[length + 1] = '\n';
        writer.blocks.Commit(length + 2);
        if (writer.lineAtOnce) {
            writer.blocks.Flush();
        }
        return;
    }
    char line[kBoxLineMaxLength];
    WriteScriptLine(writer, std::string_view(line, FormatBoxLineUnderScope(line, x, y, h, separator)));
}

}  // namespace csvtotav
