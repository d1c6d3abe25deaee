#include "file_identity.h"

#include <vector>

#include <windows.h>

#include "file_system.h"
#include "win32/text.h"

namespace csvtotav {

namespace {

// The empty name where a name is not UTF-8: it names nothing.
std::wstring Wide(const std::string& text) { return WideFromUtf8Strict(text).value_or(std::wstring()); }

// A handle for looking at a file or folder: it reads nothing and shares
// everything, so it conflicts with nobody and changes nothing.
HANDLE Look(const std::wstring& name)
{
    return CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Windows file systems take names that differ in letter case alone for one
// file.
std::wstring Folded(std::wstring path)
{
    if (!path.empty()) {
        CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    }
    return path;
}

std::wstring FullPath(const std::wstring& name)
{
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return name;
    }
    std::wstring path(size, L'\0');
    path.resize(GetFullPathNameW(name.c_str(), size, path.data(), nullptr));
    return path;
}

// The path a name that names nothing would be created at: its folder as the
// system resolves it (links, junctions and short names followed) and the
// last component. Where the folder is missing, creating fails ("Invalid
// filename"), and the full spelling is as good as any.
std::wstring PathToCreate(const std::wstring& name)
{
    const std::wstring full = FullPath(name);
    const std::size_t separator = full.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return full;
    }
    const HANDLE folder = Look(full.substr(0, separator + 1));
    if (folder == INVALID_HANDLE_VALUE) {
        return full;
    }
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(folder, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
    if (length >= resolved.size()) {
        resolved.resize(length + 1);
        length = GetFinalPathNameByHandleW(folder, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
    }
    CloseHandle(folder);
    if (length == 0 || length >= resolved.size()) {
        return full;
    }
    resolved.resize(length);
    if (resolved.back() != L'\\') {
        resolved += L'\\';
    }
    return resolved + full.substr(separator + 1);
}

// Nothing known where the system tells no file index (a pipe, or under wine
// a handle inherited from a Unix shell): such a file clashes with nothing.
FileIdentity IdentityOfHandle(HANDLE handle, const std::wstring& name)
{
    FileIdentity identity;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return identity;
    }
    if (GetFileType(handle) == FILE_TYPE_CHAR) {
        // NUL, CON, a serial port: told apart by their names.
        identity.known = true;
        identity.exists = true;
        identity.characterDevice = true;
        identity.path = Utf8FromWide(Folded(FullPath(name)));
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        return identity;
    }
    identity.known = true;
    identity.exists = true;
    identity.device = information.dwVolumeSerialNumber;
    identity.index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return identity;
}

}  // namespace

FileIdentity IdentityOf(const std::string& name)
{
    if (name == StandardInputName()) {
        return IdentityOfHandle(GetStdHandle(STD_INPUT_HANDLE), L"CONIN$");
    }
    if (name == StandardOutputName()) {
        return IdentityOfHandle(GetStdHandle(STD_OUTPUT_HANDLE), L"CONOUT$");
    }
    const std::wstring wide = Wide(name);
    FileIdentity identity;
    if (wide.empty()) {
        identity.known = true;  // no UTF-8: it names no file, and is a name of its own
        identity.path = name;
        return identity;
    }
    const HANDLE file = Look(wide);
    if (file != INVALID_HANDLE_VALUE) {
        identity = IdentityOfHandle(file, wide);
        CloseHandle(file);
        return identity;
    }
    identity.known = true;
    identity.path = Utf8FromWide(Folded(PathToCreate(wide)));
    return identity;
}

bool NamesRegularFileOrNothing(const std::string& name)
{
    const std::wstring wide = Wide(name);
    const HANDLE file = wide.empty() ? INVALID_HANDLE_VALUE : Look(wide);
    if (file == INVALID_HANDLE_VALUE) {
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    return regular;
}

std::size_t LastComponentStart(std::string_view name)
{
    std::size_t slash = name.find_last_of("/\\");
    if (slash == std::string_view::npos && name.size() >= 2 && name[1] == ':') {
        slash = 1;
    }
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string_view NameAsOpened(std::string_view name)
{
    if (name.starts_with("\\\\?\\")) {
        return name;
    }
    const std::size_t start = LastComponentStart(name);
    const std::size_t kept = name.find_last_not_of(". ");
    if (kept == std::string_view::npos || kept < start) {
        return name;
    }
    return name.substr(0, kept + 1);
}

}  // namespace csvtotav
