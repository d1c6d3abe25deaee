/*
 * Routes each FileSystem call of the page's module to a JavaScript hook on Module.browserFiles,
 * declared here with EM_JS. A non-negative hook result is a handle or byte count, and a negative
 * one is a failure code negated, which Handed and Read turn back into a positive IoCode.
 */
#include "browser_file_system.h"

#include <emscripten.h>

// Each hook gives a handle or a byte count, not negative, or a failure code
// negated.

// clang-format off
EM_JS(int, csvtotav_browser_open, (const char* name), {
    return Module.browserFiles.open(UTF8ToString(name));
});
EM_JS(int, csvtotav_browser_create, (const char* name), {
    return Module.browserFiles.create(UTF8ToString(name));
});
EM_JS(int, csvtotav_browser_read, (int handle, char* buffer, size_t size), {
    return Module.browserFiles.read(handle, HEAPU8, buffer, size);
});
EM_JS(int, csvtotav_browser_write, (int handle, const char* data, size_t size), {
    return Module.browserFiles.write(handle, HEAPU8, data, size);
});
EM_JS(int, csvtotav_browser_close, (int handle), {
    return Module.browserFiles.close(handle);
});
// clang-format on

namespace csvtotav {

namespace {

// A result of -2 returns code 2 and leaves file unchanged; a result of 7 stores handle 7 and
// succeeds.
IoCode Handed(int result, FileHandle& file)
{
    if (result < 0) {
        return -result;
    }
    file.value = result;
    return kIoSuccess;
}

// Narrows back to the int the hook returned, so the round trip loses nothing.
int HandleOf(FileHandle file) { return static_cast<int>(file.value); }

}  // namespace

IoCode BrowserFileSystem::OpenForReading(const std::string& name, FileHandle& file)
{
    return Handed(csvtotav_browser_open(name.c_str()), file);
}

// beingRead is not passed on: the worker's table never gives an output the File being read.
IoCode BrowserFileSystem::CreateForWriting(const std::string& name, FileHandle /*beingRead*/, FileHandle& file)
{
    return Handed(csvtotav_browser_create(name.c_str()), file);
}

IoCode BrowserFileSystem::KindOf(FileHandle /*file*/, FileKind& kind)
{
    kind = FileKind::Disk;
    return kIoSuccess;
}

IoCode BrowserFileSystem::Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got)
{
    // Zeroed first, so a failed read reports no bytes taken.
    got = 0;
    const int result = csvtotav_browser_read(HandleOf(file), buffer, size);
    if (result < 0) {
        return -result;
    }
    got = static_cast<std::size_t>(result);
    return kIoSuccess;
}

IoCode BrowserFileSystem::Write(FileHandle file, const char* data, std::size_t size)
{
    return -csvtotav_browser_write(HandleOf(file), data, size);
}

IoCode BrowserFileSystem::Close(FileHandle file) { return -csvtotav_browser_close(HandleOf(file)); }

}  // namespace csvtotav
