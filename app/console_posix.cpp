/*
 * Console layer for POSIX: standard error is written byte for byte, a terminal is found with
 * isatty, and a file's size comes from stat.
 */
#include "console.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace csvtotav {

void WriteStandardError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

bool StandardErrorShowsProgress() { return isatty(STDERR_FILENO) == 1; }

std::optional<std::uint64_t> RegularFileSize(const std::string& name)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file gives the size of its target.
    if (stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return static_cast<std::uint64_t>(status.st_size);
    }
    return std::nullopt;
}

}  // namespace csvtotav
