#include "block_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "io_failure.h"

namespace csvtotav {

BlockWriter::BlockWriter(OwnedFile file, std::size_t blockSize, FailureFile failureFile, std::size_t room)
    : file_(std::move(file))
    , buffer_(NewSeparatedBuffer(blockSize + room))
    , blockSize_(blockSize)
    , capacity_(blockSize + room)
    , failureFile_(failureFile)
{
}

BlockWriter::~BlockWriter() { CloseDroppingFailures(); }

BlockWriter::BlockWriter(BlockWriter&& other) noexcept
    : file_(std::move(other.file_))
    , buffer_(std::move(other.buffer_))
    , blockSize_(std::exchange(other.blockSize_, 0))
    , capacity_(std::exchange(other.capacity_, 0))
    , count_(std::exchange(other.count_, 0))
    , failureFile_(other.failureFile_)
{
}

BlockWriter& BlockWriter::operator=(BlockWriter&& other) noexcept
{
    if (this != &other) {
        CloseDroppingFailures();
        file_ = std::move(other.file_);
        buffer_ = std::move(other.buffer_);
        blockSize_ = std::exchange(other.blockSize_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        count_ = std::exchange(other.count_, 0);
        failureFile_ = other.failureFile_;
    }
    return *this;
}

void BlockWriter::Write(std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const std::size_t take = std::min(size, blockSize_ - count_);
        std::memcpy(buffer_.get() + count_, data, take);
        count_ += take;
        data += take;
        size -= take;
        if (count_ == blockSize_) {
            Flush();
        }
    }
}

// The bytes after the full blocks move to the front of the buffer. What is
// left in the buffer at each outcome is what Write leaves: after a failed
// write nothing (the bytes after the block were never appended there), and
// after a write that throws (std::bad_alloc) that block alone, for the
// closing on the way out.
void BlockWriter::PassFullBlocks()
{
    std::size_t passed = 0;
    while (count_ - passed >= blockSize_) {
        IoCode code = kIoSuccess;
        try {
            code = file_.Write(buffer_.get() + passed, blockSize_);
        } catch (...) {
            std::memmove(buffer_.get(), buffer_.get() + passed, blockSize_);
            count_ = blockSize_;
            throw;
        }
        if (code != kIoSuccess) {
            count_ = 0;
            throw IoFailure(code, failureFile_);
        }
        passed += blockSize_;
    }
    std::memmove(buffer_.get(), buffer_.get() + passed, count_ - passed);
    count_ -= passed;
}

void BlockWriter::Flush()
{
    if (count_ == 0) {
        return;
    }
    // A write that throws (std::bad_alloc) leaves its bytes in the buffer,
    // for the closing on the way out to write.
    const IoCode code = file_.Write(buffer_.get(), count_);
    count_ = 0;
    if (code != kIoSuccess) {
        throw IoFailure(code, failureFile_);
    }
}

void BlockWriter::Close()
{
    if (!file_.IsOpen()) {
        return;
    }
    IoCode first = kIoSuccess;
    if (count_ > 0) {
        first = file_.Write(buffer_.get(), std::exchange(count_, 0));
    }
    const IoCode closed = file_.Close();
    if (first == kIoSuccess) {
        first = closed;
    }
    if (first != kIoSuccess) {
        throw IoFailure(first, failureFile_);
    }
}

void BlockWriter::CloseDroppingFailures() noexcept
{
    if (count_ > 0 && file_.IsOpen()) {
        // A FileSystem may throw (std::bad_alloc), and nothing may leave here.
        try {
            file_.Write(buffer_.get(), count_);
        } catch (...) {
        }
    }
    count_ = 0;
    file_ = OwnedFile();  // closes it
}

}  // namespace csvtotav
