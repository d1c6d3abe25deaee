/*
 * Routes the core's file calls through one process-wide pointer that ScopedFileSystem sets and
 * restores, using the platform's FileSystem while it is null. OwnedFile pairs a handle with the
 * FileSystem that opened it, so closing reaches that one even after the route changes. Each open
 * drops any held file first, and Hold keeps the FileSystem only when the open succeeded.
 */
#include "file_system.h"

#include <utility>

namespace csvtotav {

namespace {

// Null unless a ScopedFileSystem is alive; each scope restores the pointer it found, so nested
// scopes must end in reverse order.
FileSystem* g_current = nullptr;

}  // namespace

// Refusing with 50 by default makes callers of a FileSystem that does not override these write the
// name directly.
IoCode FileSystem::CreateBeside(const std::string&, std::string&, FileHandle&) { return kIoNotSupported; }

IoCode FileSystem::Replace(const std::string&, const std::string&) { return kIoNotSupported; }

IoCode FileSystem::Remove(const std::string&) { return kIoNotSupported; }

FileSystem& CurrentFileSystem() { return g_current != nullptr ? *g_current : PlatformFileSystem(); }

OwnedFile::~OwnedFile()
{
    // A FileSystem may throw (std::bad_alloc), and nothing may leave a
    // destructor; the failure to close is dropped either way.
    try {
        Close();
    } catch (...) {
    }
}

OwnedFile::OwnedFile(OwnedFile&& other) noexcept
    : fileSystem_(std::exchange(other.fileSystem_, nullptr))
    , handle_(std::exchange(other.handle_, FileHandle{}))
{
}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept
{
    if (this != &other) {
        // The local takes the held file and closes it in its destructor, before other's file is
        // taken.
        OwnedFile dropped(std::move(*this));  // closed as it goes
        fileSystem_ = std::exchange(other.fileSystem_, nullptr);
        handle_ = std::exchange(other.handle_, FileHandle{});
    }
    return *this;
}

IoCode OwnedFile::OpenForReading(const std::string& name)
{
    *this = OwnedFile();
    FileSystem& fileSystem = CurrentFileSystem();
    const IoCode code = fileSystem.OpenForReading(name, handle_);
    Hold(fileSystem, code);
    return code;
}

IoCode OwnedFile::CreateForWriting(const std::string& name, FileHandle beingRead)
{
    *this = OwnedFile();
    FileSystem& fileSystem = CurrentFileSystem();
    const IoCode code = fileSystem.CreateForWriting(name, beingRead, handle_);
    Hold(fileSystem, code);
    return code;
}

IoCode OwnedFile::CreateBeside(const std::string& name, std::string& temporaryName)
{
    *this = OwnedFile();
    FileSystem& fileSystem = CurrentFileSystem();
    const IoCode code = fileSystem.CreateBeside(name, temporaryName, handle_);
    Hold(fileSystem, code);
    return code;
}

// After a failed open the handle is reset, and fileSystem_ stays null from the earlier reset, so
// nothing is held.
void OwnedFile::Hold(FileSystem& fileSystem, IoCode openCode)
{
    if (openCode == kIoSuccess) {
        fileSystem_ = &fileSystem;
    } else {
        handle_ = FileHandle{};
    }
}

IoCode OwnedFile::KindOf(FileKind& kind) const { return fileSystem_->KindOf(handle_, kind); }

IoCode OwnedFile::Write(const char* data, std::size_t size) { return fileSystem_->Write(handle_, data, size); }

IoCode OwnedFile::Close()
{
    if (fileSystem_ == nullptr) {
        return kIoSuccess;
    }
    // Both fields are cleared before the FileSystem's Close runs, so nothing is held afterwards
    // even if that Close fails or throws.
    FileSystem& fileSystem = *std::exchange(fileSystem_, nullptr);
    return fileSystem.Close(std::exchange(handle_, FileHandle{}));
}

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement)
    : previous_(g_current)
{
    g_current = &replacement;
}

ScopedFileSystem::~ScopedFileSystem() { g_current = previous_; }

std::string HiddenNameBeside(const std::string& name, std::string_view separators, std::uint64_t seed)
{
    const std::string::size_type separator = name.find_last_of(separators);
    // The folder keeps its trailing separator, so "out/p.svg" gives "out/" and base "p.svg"; with
    // no separator the folder is empty.
    const std::string folder = separator == std::string::npos ? "" : name.substr(0, separator + 1);
    const std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
    constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;  // Knuth's MMIX generator
        // Bits from 33 up pick one of 62 characters; sizeof counts the closing NUL, hence the
        // minus one.
        suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    return folder + "." + base + "." + suffix;
}

}  // namespace csvtotav
