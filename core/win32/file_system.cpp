// The file layer on Windows: the Win32 file calls themselves. Their
// GetLastError codes are the codes the failure messages are keyed by, and
// the share modes give the refusals the POSIX layer emulates with locks: the
// point list file is shared for reading only, so creating it again as the
// box script fails with 32 before anything is emptied.
//
// Names are UTF-8 inside the program and UTF-16 at the system's boundary, so
// a name outside the ANSI code page opens the file it names.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "file_system.h"
#include "win32/text.h"

namespace csvtotav {

namespace {

// Codes that name the same failure differently from one Windows version (or
// wine) to another, folded into the one the failure messages know:
//   39 ERROR_HANDLE_DISK_FULL                             112 ERROR_DISK_FULL
//   109 ERROR_BROKEN_PIPE, 233 ERROR_PIPE_NOT_CONNECTED   232 ERROR_NO_DATA, the
//                                                         reading end of a pipe is closed
// Every other code is the system's own.
IoCode CodeOf(DWORD error)
{
    switch (error) {
    case ERROR_HANDLE_DISK_FULL:
        return kIoDiskFull;
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
        return kIoPipeClosed;
    default:
        return static_cast<IoCode>(error);
    }
}

IoCode LastCode() { return CodeOf(GetLastError()); }

HANDLE HandleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }

FileHandle FileOf(HANDLE handle) { return FileHandle{reinterpret_cast<std::intptr_t>(handle)}; }

// The name in UTF-16. Text that is not UTF-8 names no file: code 123, the
// system's own for a name it cannot take.
IoCode WideName(const std::string& name, std::wstring& wide)
{
    wide.clear();
    if (name.empty()) {
        return kIoSuccess;  // CreateFileW then reports the empty name itself
    }
    if (name.size() > static_cast<std::size_t>(INT_MAX)) {
        return ERROR_FILENAME_EXCED_RANGE;
    }
    std::optional<std::wstring> converted = WideFromUtf8Strict(name);
    if (!converted) {
        return ERROR_INVALID_NAME;
    }
    wide = std::move(*converted);
    return kIoSuccess;
}

// A handle of its own on one of the process's standard handles, so that
// closing it leaves the process's handle open; the caller owns the stream,
// whatever it is, and it is used as it stands (position, append mode).
IoCode DuplicateStandardHandle(DWORD which, FileHandle& file)
{
    const HANDLE standard = GetStdHandle(which);
    if (standard == INVALID_HANDLE_VALUE) {
        return LastCode();
    }
    if (standard == nullptr) {
        return ERROR_INVALID_HANDLE;  // the process has no such stream
    }
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return LastCode();
    }
    file = FileOf(own);
    return kIoSuccess;
}

// Whether both handles are open on one disk file: the same volume and the
// same file index.
bool SameDiskFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION infoA{};
    BY_HANDLE_FILE_INFORMATION infoB{};
    return GetFileType(a) == FILE_TYPE_DISK && GetFileType(b) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(a, &infoA) && GetFileInformationByHandle(b, &infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

// Whether `name` is the disk file `other` is open on, found with a handle
// that asks for no access and shares everything, so that it conflicts with
// nobody and changes nothing.
bool NamesOpenFile(const std::wstring& name, HANDLE other)
{
    const HANDLE probe = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool same = SameDiskFile(probe, other);
    CloseHandle(probe);
    return same;
}

// HiddenNameBeside ("dir\.base.XXXXXX"), seeded from the process, the
// clock and a count.
std::string NameBeside(const std::string& name, unsigned attempt)
{
    static std::atomic<unsigned> count{0};
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return HiddenNameBeside(name, "/\\:",
                            static_cast<std::uint64_t>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15u ^
                                static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(count++) << 40) ^
                                attempt);
}

// A single ReadFile or WriteFile moves at most this many bytes.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

class Win32FileSystem final : public FileSystem {
public:
    IoCode OpenForReading(const std::string& name, FileHandle& file) override
    {
        if (name == StandardInputName()) {
            const IoCode code = DuplicateStandardHandle(STD_INPUT_HANDLE, file);
            if (code == kIoSuccess) {
                RememberStandardInput(file, true);
            }
            return code;
        }
        std::wstring wide;
        if (const IoCode code = WideName(name, wide); code != kIoSuccess) {
            return code;
        }
        const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return LastCode();
        }
        file = FileOf(handle);
        return kIoSuccess;
    }

    IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) override
    {
        if (name == StandardOutputName()) {
            FileHandle output;
            if (const IoCode code = DuplicateStandardHandle(STD_OUTPUT_HANDLE, output); code != kIoSuccess) {
                return code;
            }
            // The caller's redirection opened this file, with share modes of
            // its own: only the identity can tell it is the point list file.
            if (beingRead.value != FileHandle{}.value && SameDiskFile(HandleOf(output), HandleOf(beingRead))) {
                CloseHandle(HandleOf(output));
                return kIoSharingViolation;
            }
            file = output;
            return kIoSuccess;
        }
        std::wstring wide;
        if (const IoCode code = WideName(name, wide); code != kIoSuccess) {
            return code;
        }
        // Standard input was opened by the caller, without the run's share
        // modes, so creating its file would empty it: the identity is
        // checked first.
        if (IsStandardInput(beingRead) && NamesOpenFile(wide, HandleOf(beingRead))) {
            return kIoSharingViolation;
        }
        const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return LastCode();
        }
        file = FileOf(handle);
        return kIoSuccess;
    }

    IoCode CreateBeside(const std::string& name, std::string& temporaryName, FileHandle& file) override
    {
        if (name == StandardOutputName()) {
            return kIoNotSupported;
        }
        std::wstring wide;
        if (const IoCode code = WideName(name, wide); code != kIoSuccess) {
            return code;
        }
        // A link or junction, a device (NUL, CON), or a file of several
        // names would not be the file a reader of `name` finds once another
        // is moved over it. Looked at with a handle that asks for no access
        // and shares everything, so that it conflicts with nobody.
        const HANDLE probe =
            CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            const IoCode code = LastCode();
            if (code != ERROR_FILE_NOT_FOUND) {
                return code;
            }
        } else {
            BY_HANDLE_FILE_INFORMATION info{};
            const bool plain =
                GetFileType(probe) == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info) &&
                (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                info.nNumberOfLinks == 1;
            CloseHandle(probe);
            if (!plain) {
                return kIoNotSupported;
            }
        }
        // Shared for deletion, so that an interrupt can remove it while the
        // run still holds it open.
        constexpr unsigned kTries = 16;
        for (unsigned attempt = 0; attempt < kTries; ++attempt) {
            const std::string candidate = NameBeside(name, attempt);
            std::wstring wideCandidate;
            if (const IoCode code = WideName(candidate, wideCandidate); code != kIoSuccess) {
                return code;
            }
            const HANDLE handle = CreateFileW(wideCandidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD error = GetLastError();
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                    continue;
                }
                return CodeOf(error);
            }
            temporaryName = candidate;
            file = FileOf(handle);
            return kIoSuccess;
        }
        return kIoFileExists;
    }

    IoCode Replace(const std::string& from, const std::string& to) override
    {
        std::wstring wideFrom;
        std::wstring wideTo;
        if (const IoCode code = WideName(from, wideFrom); code != kIoSuccess) {
            return code;
        }
        if (const IoCode code = WideName(to, wideTo); code != kIoSuccess) {
            return code;
        }
        return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? kIoSuccess
                   : LastCode();
    }

    IoCode Remove(const std::string& name) override
    {
        std::wstring wide;
        if (const IoCode code = WideName(name, wide); code != kIoSuccess) {
            return code;
        }
        return DeleteFileW(wide.c_str()) ? kIoSuccess : LastCode();
    }

    IoCode KindOf(FileHandle file, FileKind& kind) override
    {
        switch (GetFileType(HandleOf(file)) & ~static_cast<DWORD>(FILE_TYPE_REMOTE)) {
        case FILE_TYPE_DISK:
            kind = FileKind::Disk;
            break;
        case FILE_TYPE_CHAR: {
            // A console answers GetConsoleMode; NUL and a serial port do not.
            DWORD mode = 0;
            kind = GetConsoleMode(HandleOf(file), &mode) ? FileKind::Terminal : FileKind::Character;
            break;
        }
        case FILE_TYPE_PIPE:
            kind = FileKind::Pipe;
            break;
        default:
            kind = FileKind::Unknown;
            break;
        }
        return kIoSuccess;
    }

    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override
    {
        got = 0;
        DWORD count = 0;
        if (!ReadFile(HandleOf(file), buffer, static_cast<DWORD>(std::min(size, kLargestTransfer)), &count, nullptr)) {
            const DWORD error = GetLastError();
            // A pipe whose writing end is closed has given all its data.
            return error == ERROR_BROKEN_PIPE ? kIoSuccess : CodeOf(error);
        }
        got = count;
        return kIoSuccess;
    }

    IoCode Write(FileHandle file, const char* data, std::size_t size) override
    {
        // A short count is no failure: the rest is written, until every byte
        // is in the file or the system reports an error.
        while (size > 0) {
            DWORD written = 0;
            if (!WriteFile(HandleOf(file), data, static_cast<DWORD>(std::min(size, kLargestTransfer)), &written,
                           nullptr)) {
                return LastCode();
            }
            if (written == 0) {
                return kIoDiskFull;  // no progress and no error: nothing more fits
            }
            data += written;
            size -= written;
        }
        return kIoSuccess;
    }

    IoCode Close(FileHandle file) override
    {
        RememberStandardInput(file, false);
        return CloseHandle(HandleOf(file)) ? kIoSuccess : LastCode();
    }

private:
    void RememberStandardInput(FileHandle file, bool open)
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find(standardInputs_.begin(), standardInputs_.end(), file.value);
        if (open && found == standardInputs_.end()) {
            standardInputs_.push_back(file.value);
        } else if (!open && found != standardInputs_.end()) {
            standardInputs_.erase(found);
        }
    }

    bool IsStandardInput(FileHandle file)
    {
        std::lock_guard lock(mutex_);
        return std::find(standardInputs_.begin(), standardInputs_.end(), file.value) != standardInputs_.end();
    }

    std::mutex mutex_;
    std::vector<std::intptr_t> standardInputs_;  // our duplicates of standard input now open
};

}  // namespace

// Neither can name a file: "<" and ">" are not allowed in Windows names.
const std::string& StandardInputName()
{
    static const std::string name = "<standard input>";
    return name;
}

const std::string& StandardOutputName()
{
    static const std::string name = "<standard output>";
    return name;
}

FileSystem& PlatformFileSystem()
{
    static Win32FileSystem fileSystem;
    return fileSystem;
}

}  // namespace csvtotav
