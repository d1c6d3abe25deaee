/*
 * Shared test fixtures behind the test_files.h declarations: a uniquely named temporary folder,
 * byte-exact whole-file reads and writes that throw std::runtime_error on failure, a platform lock
 * that keeps a file held, and a file layer that injects faults. FaultyFileSystem passes each call
 * on to PlatformFileSystem and keeps counters between calls. `reads` and `writeSizes` number the
 * calls for comparison with failReadNumber and failWriteNumber, and `openHandles` rises on each
 * successful open or create and falls on each close. The handles of the last opened point list and
 * created script are remembered, so that Close can fail just one of them.
 */
#include "test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace csvtotav::test {

TempDir::TempDir()
{
    // A random name, created only where it does not exist yet, is the
    // folder of this test alone, whatever other test processes run.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    // create_directory returns false when the name already exists, so a clash only moves on to the
    // next random name; after 100 clashes the constructor gives up and throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("csvtotav-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {  // throws where it cannot be made
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that is already gone or
    // cannot be fully removed is left without a report.
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& name, const std::string& bytes)
{
    // Binary mode stops newline translation on Windows, so CR, LF and NUL bytes reach the file as
    // given; trunc replaces any earlier contents.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::string ReadBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    // istreambuf_iterator copies every byte unchanged, NUL and CR included, up to the end of the
    // file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// symlink_status does not follow links, so a dangling symbolic link counts as existing, where
// exists(name) alone would say false.
bool Exists(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

const std::string& NullDeviceName()
{
#ifdef _WIN32
    static const std::string name = "NUL";
#else
    static const std::string name = "/dev/null";
#endif
    return name;
}

bool RunningUnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

#ifdef _WIN32

HeldForWriting::HeldForWriting(const std::string& name)
{
    const std::wstring wide = std::filesystem::path(name).wstring();
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "cannot hold " << name;
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

HeldForWriting::~HeldForWriting() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

#else

HeldForWriting::HeldForWriting(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDWR);
    EXPECT_GE(fd, 0) << "cannot hold " << name;
    // The zero-initialised lock has l_start 0 and l_len 0, which covers the whole file whatever
    // its length; F_OFD_SETLK fails at once on a conflict instead of waiting.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(0, fcntl(fd, F_OFD_SETLK, &lock));
    handle_ = fd;
}

HeldForWriting::~HeldForWriting() { close(static_cast<int>(handle_)); }

#endif

IoCode FaultyFileSystem::OpenForReading(const std::string& name, FileHandle& file)
{
    // failOpen is checked before anything else, so no real file is opened and openHandles is left
    // unchanged.
    if (failOpen) {
        if (throwOutOfMemory) {
            throw std::bad_alloc();
        }
        return failCode;
    }
    const IoCode code = PlatformFileSystem().OpenForReading(name, file);
    if (code == kIoSuccess) {
        // Only the last successful open is remembered, and Close compares handles against it.
        pointList_ = file;
        ++openHandles;
    }
    return code;
}

IoCode FaultyFileSystem::CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file)
{
    if (failCreate) {
        return failCode;
    }
    const IoCode code = PlatformFileSystem().CreateForWriting(name, beingRead, file);
    if (code == kIoSuccess) {
        script_ = file;
        ++openHandles;
    }
    return code;
}

IoCode FaultyFileSystem::KindOf(FileHandle file, FileKind& kind)
{
    if (reportUnknownKind || reportTerminal) {
        // When both flags are set, Unknown wins.
        kind = reportUnknownKind ? FileKind::Unknown : FileKind::Terminal;
        return kIoSuccess;
    }
    return PlatformFileSystem().KindOf(file, kind);
}

IoCode FaultyFileSystem::Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got)
{
    // The counter rises before the check, so the failing call is counted too. With failReadNumber
    // 3, the first two reads pass through and the third returns failCode with got set to 0; with
    // 0, no call matches, since reads is at least 1 after the increment.
    if (++reads == failReadNumber) {
        if (throwOutOfMemory) {
            throw std::bad_alloc();
        }
        got = 0;
        return failCode;
    }
    return PlatformFileSystem().Read(file, buffer, size, got);
}

IoCode FaultyFileSystem::Write(FileHandle file, const char* data, std::size_t size)
{
    // The size is recorded even for the failing call, so the vector's length is the number of the
    // current call.
    writeSizes.push_back(size);
    if (static_cast<int>(writeSizes.size()) == failWriteNumber) {
        if (throwOutOfMemory) {
            throw std::bad_alloc();
        }
        return failCode;
    }
    return PlatformFileSystem().Write(file, data, size);
}

IoCode FaultyFileSystem::Close(FileHandle file)
{
    --openHandles;
    // The real handle is always closed before a failure is reported, so openHandles and the
    // platform's open handles stay matched even when failCode is returned.
    const IoCode code = PlatformFileSystem().Close(file);
    if ((failCloseOfPointList && file.value == pointList_.value) ||
        (failCloseOfScript && file.value == script_.value)) {
        return failCode;
    }
    return code;
}

}  // namespace csvtotav::test
