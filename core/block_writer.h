#pragma once

// Writing a file in blocks: bytes gather in a buffer and reach the file one
// write per full block, and the rest at close, so that the file receives the
// same writes however the bytes were handed in. Nothing here knows lines:
// the box script writer adds its line ends and its per-line writes on top.

#include <cstddef>
#include <memory>
#include <string_view>

#include "file_system.h"
#include "run_failure.h"
#include "thread_separation.h"

namespace csvtotav {

class BlockWriter {
public:
    // Holds no file: only to be closed, destroyed or assigned a writer.
    BlockWriter() = default;
    // Owns `file` from here on and writes it in blocks of `blockSize` bytes
    // (at least 1). Its failures are RunFailures with IoFailureMessage of
    // the code, said of `failureFile`. `room`: the most bytes a caller asks
    // Room for at once, which the buffer holds beyond a block's bytes, so
    // that Room gives room for them however full the block is.
    BlockWriter(OwnedFile file, std::size_t blockSize, FailureFile failureFile, std::size_t room = 0);
    // Where Close was not called: passes the bytes still in the buffer to
    // the file and closes it, dropping any failure (code that leaves by one
    // failure must show that one).
    ~BlockWriter();
    BlockWriter(BlockWriter&& other) noexcept;
    BlockWriter& operator=(BlockWriter&& other) noexcept;

    // Appends the bytes, passing each block to the file as it fills. A
    // failed write drops its block (nothing is retried) and throws.
    void Write(std::string_view bytes);

    // Room for `size` bytes at the end of the buffer, for a caller to put
    // bytes in place and Commit them; null where fewer are left (never for
    // a `size` up to the constructor's `room`).
    char* Room(std::size_t size) { return capacity_ - count_ >= size ? buffer_.get() + count_ : nullptr; }
    // Appends the `size` bytes put at Room, passing each block they fill to
    // the file as Write does: a failed write drops its block and the bytes
    // after it, and throws.
    void Commit(std::size_t size)
    {
        count_ += size;
        if (count_ >= blockSize_) {
            PassFullBlocks();
        }
    }

    // Passes the bytes in the buffer, if any, to the file in one write.
    void Flush();

    // Passes the bytes in the buffer to the file and closes it, also when
    // that write failed; throws for the first failure of the two. Does
    // nothing where no file is held.
    void Close();

private:
    void PassFullBlocks();
    void CloseDroppingFailures() noexcept;

    OwnedFile file_;
    // Lines of its own: on a second thread this buffer is written for every
    // line while the run's thread writes its own allocations.
    SeparatedBuffer buffer_;
    std::size_t blockSize_ = 0;
    std::size_t capacity_ = 0;  // the block and the room beyond it
    std::size_t count_ = 0;     // bytes in the buffer; below blockSize_ between calls
    FailureFile failureFile_ = FailureFile::kNone;
};

}  // namespace csvtotav
