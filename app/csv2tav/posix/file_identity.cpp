#include "file_identity.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "file_system.h"

namespace csvtotav {

namespace {

std::string AbsolutePath(const std::string& name)
{
    if (name.starts_with('/')) {
        return name;
    }
    std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) + "/" + name : name;
}

// The folder a name lies in, with every link resolved and a "/" at the end;
// empty where the folder does not exist.
std::string ResolvedFolder(const std::string& name)
{
    const std::size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
    if (!real) {
        return "";
    }
    std::string path = real.get();
    if (!path.ends_with('/')) {
        path += '/';
    }
    return path;
}

// The path a name that names nothing would be created at: its folder with
// every link resolved, and a link left dangling at the end followed to its
// target (up to the kernel's own limit of 40 links). Where a folder of the
// path is missing, creating fails ("Invalid filename"), and the absolute
// spelling is as good as any.
std::string PathToCreate(std::string name)
{
    constexpr int kMostLinks = 40;
    for (int links = 0; links <= kMostLinks; ++links) {
        const std::string folder = ResolvedFolder(name);
        if (folder.empty()) {
            return AbsolutePath(name);
        }
        const std::size_t slash = name.find_last_of('/');
        const std::string path = folder + (slash == std::string::npos ? name : name.substr(slash + 1));
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0) {
            return path;
        }
        const std::string_view link(target, static_cast<std::size_t>(length));
        name = link.starts_with('/') ? std::string(link) : folder + std::string(link);
    }
    return AbsolutePath(name);
}

}  // namespace

FileIdentity IdentityOf(const std::string& name)
{
    FileIdentity identity;
    struct stat status {};
    int result;
    // The names the file layer takes for the streams the process holds.
    if (name == StandardInputName()) {
        result = fstat(STDIN_FILENO, &status);
    } else if (name == StandardOutputName()) {
        result = fstat(STDOUT_FILENO, &status);
    } else {
        result = stat(name.c_str(), &status);
        if (result != 0) {
            identity.known = true;
            identity.path = PathToCreate(name);
            return identity;
        }
    }
    if (result != 0) {
        return identity;
    }
    identity.known = true;
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.index = static_cast<std::uint64_t>(status.st_ino);
    identity.characterDevice = S_ISCHR(status.st_mode);
    return identity;
}

bool NamesRegularFileOrNothing(const std::string& name)
{
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) {
        return true;
    }
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    const std::string folder = ResolvedFolder(name);
    return !folder.starts_with("/dev/") && !folder.starts_with("/proc/");
}

std::size_t LastComponentStart(std::string_view name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string_view NameAsOpened(std::string_view name) { return name; }

}  // namespace csvtotav
