#pragma once

// What makes two file names one file, and where a name's folders end, for
// csv2tav's plan: the one place of csv2tav that asks the operating system
// about files by name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace csvtotav {

// Ordered, so that a plan finds a clash among thousands of files at the cost
// of a look-up per file.
struct FileIdentity {
    bool known = false;  // false where nothing can be said (a closed standard stream): it clashes with nothing
    bool exists = false;
    std::uint64_t device = 0;      // of an existing file: its device and its
    std::uint64_t index = 0;       // number there (the inode)
    std::string path;              // of a name that names nothing: the path it would be created at
    bool characterDevice = false;  // a terminal or /dev/null, which may be read and written at once

    bool operator<(const FileIdentity& other) const
    {
        return std::tie(exists, device, index, path) < std::tie(other.exists, other.device, other.index, other.path);
    }
};

// The identity of the file a name denotes, in the file layer's names (so
// StandardInputName() and StandardOutputName() are the streams the process
// holds): device and inode where it exists; where it does not, the path it
// would be created at, with the links of its folders resolved and a link
// left dangling at its end followed. Example: "out.scr" and "./out.scr" are
// one file, whether or not it exists yet.
FileIdentity IdentityOf(const std::string& name);

// Whether a box script may be named after the point list: a regular file
// outside the system's device and process folders (where /dev/stdin, a
// process substitution's /dev/fd/63 and their like live), or a name that
// names nothing, whose run then fails without touching a script.
bool NamesRegularFileOrNothing(const std::string& name);

// Where the last component of a name starts: after its last folder
// separator, or at 0 where it has none. The separator is "/"; on Windows
// "\" as well, and the ":" of a drive, since "C:points" is "points" in the
// current folder of drive C.
std::size_t LastComponentStart(std::string_view name);

// The name of the file the system opens for a name: on Windows the name
// without the dots and spaces that end it, which Windows drops from a last
// component ("simple.csv." opens simple.csv), unless nothing of the
// component would be left (".." stays ".."), or the name starts with
// "\\?\", which Windows takes as it is; elsewhere the name itself.
// Example: on Windows "data\simple.csv. ." gives "data\simple.csv".
std::string_view NameAsOpened(std::string_view name);

}  // namespace csvtotav
