#pragma once

// The file layer: the few file calls a generation run makes. Its contract is
// the Windows file API's: share modes, file kinds and above all failure
// codes, which IoFailureMessage keys. Every implementation reports its
// platform's failures as those codes, so that a missing file, a missing
// folder, refused access or a file in use reads the same everywhere. This is
// the one place of the core that knows the operating system; a test can route
// the core's calls to a FileSystem of its own with ScopedFileSystem.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace csvtotav {

// A Windows-style failure code: 0 for success, else the code of the failed
// call (2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 32 sharing violation, 112 disk full, ...). Codes below zero are the
// platform's own failure numbers, negated, where no Windows code fits.
using IoCode = std::int32_t;

inline constexpr IoCode kIoSuccess = 0;
inline constexpr IoCode kIoFileNotFound = 2;
inline constexpr IoCode kIoPathNotFound = 3;
inline constexpr IoCode kIoTooManyOpenFiles = 4;
inline constexpr IoCode kIoAccessDenied = 5;
inline constexpr IoCode kIoSharingViolation = 32;
inline constexpr IoCode kIoNotSupported = 50;
inline constexpr IoCode kIoFileExists = 80;
inline constexpr IoCode kIoUnknownFileKind = 105;  // the run's own code, not the system's
inline constexpr IoCode kIoDiskFull = 112;
inline constexpr IoCode kIoPipeClosed = 232;

// An open file, opaque to everything but the FileSystem that opened it.
struct FileHandle {
    std::intptr_t value = -1;
};

enum class FileKind {
    Unknown,    // neither of the below: refused as a box script (code 105)
    Disk,       // a regular file: written in whole blocks
    Terminal,   // a character device that is a terminal (a console on Windows): written line at once
    Character,  // any other character device, /dev/null or NUL among them: written in whole blocks
    Pipe,       // a FIFO or pipe: written in whole blocks
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing file for reading. While it is open, others may read
    // the file but not write it (a conflict fails with 32).
    virtual IoCode OpenForReading(const std::string& name, FileHandle& file) = 0;

    // Creates a file for writing, or empties an existing one. While it is
    // open, others may read it but not write it. Fails with 32, changing
    // nothing, when the name denotes the file `beingRead` is open on.
    virtual IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) = 0;

    virtual IoCode KindOf(FileHandle file, FileKind& kind) = 0;

    // Reads up to `size` bytes; `got` is 0 only at the end of the data.
    virtual IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) = 0;

    // Writes all `size` bytes (continuing short writes) or fails.
    virtual IoCode Write(FileHandle file, const char* data, std::size_t size) = 0;

    // Closes the file; the handle is gone afterwards even when this fails.
    virtual IoCode Close(FileHandle file) = 0;

    // Creates a new, empty file in the folder of `name`, under a name no
    // file had (given in `temporaryName`), for a file that is written whole
    // there and then moved over `name` with Replace, so that `name` is never
    // seen half written. The new file takes the permissions of the file
    // `name` is, where the platform has them. Fails with 50, creating
    // nothing, where moving a file over `name` would not give the same file
    // a later reader finds (a link, a device, a pipe, standard output), or
    // where this FileSystem keeps no such files: the caller then writes
    // `name` itself. An interrupt may remove the new file by its name at
    // any time, even while it is open.
    virtual IoCode CreateBeside(const std::string& name, std::string& temporaryName, FileHandle& file);

    // Moves the closed file `from` over `to`, which may exist, in one step:
    // a reader finds either the file that was there or the new one whole.
    virtual IoCode Replace(const std::string& from, const std::string& to);

    // Removes the closed file `name`.
    virtual IoCode Remove(const std::string& name);

    // The system's own words for the failure behind the last code other
    // than kIoSuccess that this FileSystem gave on the calling thread
    // (strerror's on POSIX systems: "Read-only file system" behind a 5, "Too
    // many levels of symbolic links" behind a 3), or "" where it has none.
    virtual std::string DescribeLastFailure() const { return ""; }
};

// The FileSystem the core's runs use: the operating system's, unless a
// ScopedFileSystem routes them elsewhere.
FileSystem& CurrentFileSystem();

// A file its holder owns: opened through CurrentFileSystem(), and closed by
// the same FileSystem when it is destroyed, where a failure to close is
// dropped (code that leaves by one failure must show that one). Close is for
// the code that must see a failure to close. Holds no file when made empty,
// after a failed open, once moved from and once closed. Move-only.
class OwnedFile {
public:
    OwnedFile() = default;
    ~OwnedFile();
    OwnedFile(OwnedFile&& other) noexcept;
    OwnedFile& operator=(OwnedFile&& other) noexcept;

    // FileSystem::OpenForReading and CreateForWriting, after closing any
    // file held (dropping a failure to close). Give the code of the open;
    // after a failure nothing is held.
    IoCode OpenForReading(const std::string& name);
    IoCode CreateForWriting(const std::string& name, FileHandle beingRead);
    // FileSystem::CreateBeside, likewise.
    IoCode CreateBeside(const std::string& name, std::string& temporaryName);

    bool IsOpen() const { return fileSystem_ != nullptr; }
    // The handle, for a FileSystem call that takes one without owning it.
    FileHandle Handle() const { return handle_; }

    // FileSystem::KindOf and Write on the file held, which there must be.
    IoCode KindOf(FileKind& kind) const;
    IoCode Write(const char* data, std::size_t size);

    // Closes the file held (nothing is held afterwards, even when this
    // fails) and gives the code; kIoSuccess where none is held.
    IoCode Close();

private:
    void Hold(FileSystem& fileSystem, IoCode openCode);

    FileSystem* fileSystem_ = nullptr;  // that opened the file; null when none is held
    FileHandle handle_;
};

// The operating system's own FileSystem.
FileSystem& PlatformFileSystem();

// The names under which a run reads the process's standard input and writes
// its standard output ("/dev/stdin" and "/dev/stdout" on POSIX systems;
// "<standard input>" and "<standard output>" on Windows, which no file can
// bear). The platform's
// FileSystem hands out the streams the process already holds for them, so a
// pipe, a terminal or a file the caller redirected is used as it stands: its
// offset and append mode are kept, standard output is never emptied, and
// neither is locked (the caller owns them). The check that the box script is
// not the file being read still applies to a regular file.
const std::string& StandardInputName();
const std::string& StandardOutputName();

// A name for a new file beside `name`, hidden as rsync hides its own:
// "dir/.base.XXXXXX", the folder being `name` up to its last byte of
// `separators`, the six letters and digits drawn from `seed`. Each platform
// seeds it from the process, the clock, a count and the attempt, so that two
// runs (or two tries) differ.
// Example: ("out/p.svg", "/", seed) gives "out/.p.svg." and six characters.
std::string HiddenNameBeside(const std::string& name, std::string_view separators, std::uint64_t seed);

// Routes the core's file calls to `replacement` for its lifetime.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

}  // namespace csvtotav
