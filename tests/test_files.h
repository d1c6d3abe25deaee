#pragma once

// Shared test fixtures: a temporary folder, whole-file reads and writes, a
// file layer that injects faults, and a guard for the process's separator.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_system.h"
#include "number_text.h"

namespace csvtotav::test {

// A fresh folder under the system's temporary folder, removed with its
// contents at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteBytes(const std::string& name, const std::string& bytes);
std::string ReadBytes(const std::string& name);
bool Exists(const std::string& name);

// The character device that takes every byte: "/dev/null", or "NUL" on Windows.
const std::string& NullDeviceName();

// Whether this Windows program runs under wine, which differs from Windows
// in a few places a test must skip.
bool RunningUnderWine();

// Ends a test as skipped, with the reason, in the WebAssembly build under
// node, which lacks what the test needs (the file layer is Emscripten's
// over node's, the C library Emscripten's).
#ifdef __EMSCRIPTEN__
#define CSVTOTAV_SKIP_UNDER_NODE(reason) GTEST_SKIP() << "under node: " reason
#else
#define CSVTOTAV_SKIP_UNDER_NODE(reason) static_cast<void>(0)
#endif

// Holds a file open for reading and writing for its lifetime, as another
// program would: an open-file-description write lock on POSIX systems,
// which conflicts with the run's locks even inside this process; on Windows
// a handle that shares reading and writing, which the run's share modes
// refuse to meet.
class HeldForWriting {
public:
    explicit HeldForWriting(const std::string& name);
    ~HeldForWriting();
    HeldForWriting(const HeldForWriting&) = delete;
    HeldForWriting& operator=(const HeldForWriting&) = delete;

private:
    std::intptr_t handle_;
};

// Forwards to the platform's file layer, records what it is asked, and fails
// the calls it is told to fail with the code it is given.
class FaultyFileSystem final : public FileSystem {
public:
    IoCode OpenForReading(const std::string& name, FileHandle& file) override;
    IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) override;
    IoCode KindOf(FileHandle file, FileKind& kind) override;
    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override;
    IoCode Write(FileHandle file, const char* data, std::size_t size) override;
    IoCode Close(FileHandle file) override;

    // Calls are counted from 1; 0 fails none.
    int failReadNumber = 0;
    int failWriteNumber = 0;
    IoCode failCode = 0;
    bool failCloseOfPointList = false;
    bool failCloseOfScript = false;
    bool reportUnknownKind = false;
    bool reportTerminal = false;  // the file's kind said to be a terminal
    bool failOpen = false;
    bool failCreate = false;
    // The failing open, read or write throws std::bad_alloc instead, as an
    // allocation that fails in the middle of a run.
    bool throwOutOfMemory = false;

    std::vector<std::size_t> writeSizes;
    int reads = 0;
    int openHandles = 0;

private:
    FileHandle pointList_;
    FileHandle script_;
};

// Sets the process's decimal separator for a test and restores it after.
class SeparatorGuard {
public:
    explicit SeparatorGuard(char separator)
        : saved_(DecimalSeparator())
    {
        SetDecimalSeparator(separator);
    }
    ~SeparatorGuard() { SetDecimalSeparator(saved_); }
    SeparatorGuard(const SeparatorGuard&) = delete;
    SeparatorGuard& operator=(const SeparatorGuard&) = delete;

private:
    char saved_;
};

}  // namespace csvtotav::test
