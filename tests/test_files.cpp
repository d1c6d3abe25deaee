#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

namespace csvtotav::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "csvtotav-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& name, const std::string& bytes)
{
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
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

IoCode FaultyFileSystem::OpenForReading(const std::string& name, FileHandle& file)
{
    if (failOpen) {
        if (throwOutOfMemory) {
            throw std::bad_alloc();
        }
        return failCode;
    }
    const IoCode code = PlatformFileSystem().OpenForReading(name, file);
    if (code == kIoSuccess) {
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
    if (reportUnknownKind) {
        kind = FileKind::Unknown;
        return kIoSuccess;
    }
    return PlatformFileSystem().KindOf(file, kind);
}

IoCode FaultyFileSystem::Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got)
{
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
    const IoCode code = PlatformFileSystem().Close(file);
    if ((failCloseOfPointList && file.value == pointList_.value) ||
        (failCloseOfScript && file.value == script_.value)) {
        return failCode;
    }
    return code;
}

}  // namespace csvtotav::test
