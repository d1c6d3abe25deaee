// The file layer on POSIX systems. Windows share modes are emulated with
// open-file-description locks, and errno values are mapped onto the Windows
// codes the failure messages are keyed by.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system.h"
#include "posix/io_code.h"

namespace csvtotav {

namespace {

// errno to Windows code (IoCodeOfErrno):
//   ENOENT                                  2 (3 where a folder of the path is missing)
//   ENOTDIR, ENAMETOOLONG, ELOOP            3  the path itself cannot be followed
//   EMFILE, ENFILE                          4
//   EACCES, EPERM, EROFS, EISDIR            5
//   ETXTBSY, EBUSY                         32  the file is in use in a conflicting way
//   ENOSPC, EDQUOT, EFBIG                 112  no room: the disk, a quota or the file-size limit
//   EPIPE                                 232  the reading end of a pipe is closed
//   anything else                      -errno  negative, so never a row of the message table
// The error number is kept for DescribeLastFailure.
thread_local int t_lastError = 0;

}  // namespace

IoCode IoCodeOfErrno(int error)
{
    t_lastError = error;
    switch (error) {
    case ENOENT:
        return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kIoPathNotFound;
    case EMFILE:
    case ENFILE:
        return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return kIoAccessDenied;
    case ETXTBSY:
    case EBUSY:
        return kIoSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kIoDiskFull;
    case EPIPE:
        return kIoPipeClosed;
    default:
        return -error;
    }
}

namespace {

int FdOf(FileHandle file) { return static_cast<int>(file.value); }

bool FolderOfPathExists(const std::string& name)
{
    const std::string::size_type slash = name.find_last_of('/');
    if (slash == std::string::npos) {
        return true;  // the current folder
    }
    const std::string folder = slash == 0 ? std::string("/") : name.substr(0, slash);
    struct stat status {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int OpenRetrying(const char* name, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Takes a whole-file lock on a regular file, shared (F_RDLCK) or exclusive
// (F_WRLCK). Another process's conflicting lock gives 32. Devices, pipes and
// file systems without lock support go unlocked: there is nothing to share.
IoCode LockWholeFile(int fd, short type)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return IoCodeOfErrno(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return kIoSuccess;
    }
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    int result;
    do {
        result = fcntl(fd, F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return kIoSuccess;
    }
    if (errno == EAGAIN || errno == EACCES) {
        return kIoSharingViolation;
    }
    if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) {
        return kIoSuccess;
    }
    return IoCodeOfErrno(errno);
}

#ifdef CSVTOTAV_STANDARD_STREAMS_SHARED
// Where a descriptor cannot be duplicated (WebAssembly under node, whose
// duplicate opens the file's name again, and a standard stream has none),
// the stream's own descriptor serves, and closing it leaves it open. Nothing else ever gets a descriptor below
// 3, since the streams are never closed there.
constexpr bool kStandardStreamsShared = true;
int DuplicateForOwnUse(int stream) { return stream; }
void ReleaseDuplicate(int) {}
#else
constexpr bool kStandardStreamsShared = false;
int DuplicateForOwnUse(int stream) { return fcntl(stream, F_DUPFD_CLOEXEC, 0); }
void ReleaseDuplicate(int fd) { close(fd); }
#endif

// A descriptor of its own on one of the process's standard streams, sharing
// the stream's open file description (its offset and flags). A stream open
// only the other way is as good as closed (EBADF): a program that finds its
// standard streams closed at start opens them so on /dev/null.
IoCode DuplicateStandardStream(int stream, FileHandle& file)
{
    const int fd = DuplicateForOwnUse(stream);
    if (fd < 0) {
        return IoCodeOfErrno(errno);
    }
    const int access = fcntl(fd, F_GETFL) & O_ACCMODE;
    if (access == (stream == STDIN_FILENO ? O_WRONLY : O_RDONLY)) {
        ReleaseDuplicate(fd);
        return IoCodeOfErrno(EBADF);
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ReleaseDuplicate(fd);
        return IoCodeOfErrno(error);
    }
    file.value = fd;
    return kIoSuccess;
}

bool SameRegularFile(int fd, FileHandle other)
{
    struct stat status {};
    struct stat otherStatus {};
    return other.value >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
           fstat(FdOf(other), &otherStatus) == 0 && status.st_dev == otherStatus.st_dev &&
           status.st_ino == otherStatus.st_ino;
}

// HiddenNameBeside, seeded from the process, the clock and a count.
std::string NameBeside(const std::string& name, unsigned attempt)
{
    static std::atomic<unsigned> count{0};
    return HiddenNameBeside(
        name, "/",
        static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<std::uint64_t>(count++) << 40) ^ attempt);
}

class PosixFileSystem final : public FileSystem {
public:
    IoCode OpenForReading(const std::string& name, FileHandle& file) override
    {
        if (name == StandardInputName()) {
            return DuplicateStandardStream(STDIN_FILENO, file);
        }
        const int fd = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT && !FolderOfPathExists(name)) {
                t_lastError = error;
                return kIoPathNotFound;
            }
            return IoCodeOfErrno(error);
        }
        struct stat status {};
        if (fstat(fd, &status) != 0) {
            const int error = errno;
            close(fd);
            return IoCodeOfErrno(error);
        }
        if (S_ISDIR(status.st_mode)) {
            close(fd);
            return IoCodeOfErrno(EISDIR);  // a folder is no file to read
        }
        if (const IoCode code = LockWholeFile(fd, F_RDLCK); code != kIoSuccess) {
            close(fd);
            return code;
        }
        file.value = fd;
        return kIoSuccess;
    }

    IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) override
    {
        if (name == StandardOutputName()) {
            FileHandle output;
            if (const IoCode code = DuplicateStandardStream(STDOUT_FILENO, output); code != kIoSuccess) {
                return code;
            }
            if (SameRegularFile(FdOf(output), beingRead)) {
                ReleaseDuplicate(FdOf(output));
                return kIoSharingViolation;
            }
            file = output;
            return kIoSuccess;
        }
        // Opened without O_TRUNC: the file is emptied only once it is known
        // to be neither the file being read nor held by another process.
        const int fd = OpenRetrying(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            const int error = errno;
            // Creating never finds "no such file": ENOENT means a folder is missing.
            const IoCode code = IoCodeOfErrno(error);
            return error == ENOENT ? kIoPathNotFound : code;
        }
        struct stat status {};
        if (fstat(fd, &status) != 0) {
            const int error = errno;
            close(fd);
            return IoCodeOfErrno(error);
        }
        // A character device reads and writes apart (/dev/null, a terminal):
        // only a file or a FIFO read and written at once would feed on itself.
        struct stat readStatus {};
        if (beingRead.value >= 0 && !S_ISCHR(status.st_mode) && fstat(FdOf(beingRead), &readStatus) == 0 &&
            readStatus.st_dev == status.st_dev && readStatus.st_ino == status.st_ino) {
            close(fd);
            return kIoSharingViolation;
        }
        if (const IoCode code = LockWholeFile(fd, F_WRLCK); code != kIoSuccess) {
            close(fd);
            return code;
        }
        if (S_ISREG(status.st_mode) && status.st_size != 0 && ftruncate(fd, 0) != 0) {
            const int error = errno;
            close(fd);
            return IoCodeOfErrno(error);
        }
        file.value = fd;
        return kIoSuccess;
    }

    IoCode CreateBeside(const std::string& name, std::string& temporaryName, FileHandle& file) override
    {
        if (name == StandardOutputName()) {
            return kIoNotSupported;
        }
        // A link, a device, a FIFO, or a file of several names would not be
        // the file a reader of `name` finds once another is moved over it.
        struct stat status {};
        const bool exists = lstat(name.c_str(), &status) == 0;
        if (!exists && errno != ENOENT) {
            return IoCodeOfErrno(errno);
        }
        if (exists && (!S_ISREG(status.st_mode) || status.st_nlink != 1)) {
            return kIoNotSupported;
        }
        // A few tries: a name taken is a clash of two runs' counts, not a
        // failure; any other failure is the folder's, and is the answer.
        constexpr unsigned kTries = 16;
        for (unsigned attempt = 0; attempt < kTries; ++attempt) {
            const std::string candidate = NameBeside(name, attempt);
            const int fd = OpenRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
            if (fd < 0) {
                // As in CreateForWriting: ENOENT means a folder is missing.
                const IoCode code = IoCodeOfErrno(errno);
                return code == kIoFileNotFound ? kIoPathNotFound : code;
            }
            if (exists && fchmod(fd, status.st_mode & 07777) != 0) {
                const int error = errno;
                close(fd);
                unlink(candidate.c_str());
                return IoCodeOfErrno(error);
            }
            temporaryName = candidate;
            file.value = fd;
            return kIoSuccess;
        }
        t_lastError = EEXIST;
        return kIoFileExists;
    }

    IoCode Replace(const std::string& from, const std::string& to) override
    {
        return rename(from.c_str(), to.c_str()) == 0 ? kIoSuccess : IoCodeOfErrno(errno);
    }

    IoCode Remove(const std::string& name) override
    {
        return unlink(name.c_str()) == 0 ? kIoSuccess : IoCodeOfErrno(errno);
    }

    IoCode KindOf(FileHandle file, FileKind& kind) override
    {
        struct stat status {};
        if (fstat(FdOf(file), &status) != 0) {
            return IoCodeOfErrno(errno);
        }
        if (S_ISREG(status.st_mode)) {
            kind = FileKind::Disk;
        } else if (S_ISCHR(status.st_mode)) {
            kind = isatty(FdOf(file)) == 1 ? FileKind::Terminal : FileKind::Character;
        } else if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
            kind = FileKind::Pipe;
        } else {
            kind = FileKind::Unknown;  // block devices among them: never written as a script
        }
        return kIoSuccess;
    }

    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override
    {
        ssize_t result;
        do {
            result = read(FdOf(file), buffer, size);
        } while (result < 0 && errno == EINTR);
        if (result < 0) {
            got = 0;
            return IoCodeOfErrno(errno);
        }
        got = static_cast<std::size_t>(result);
        return kIoSuccess;
    }

    IoCode Write(FileHandle file, const char* data, std::size_t size) override
    {
        // A short count is no failure: the rest is written, until every byte
        // is in the file or the system reports an error.
        while (size > 0) {
            const ssize_t result = write(FdOf(file), data, size);
            if (result < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return IoCodeOfErrno(errno);
            }
            if (result == 0) {
                return kIoDiskFull;  // no progress and no error: nothing more fits
            }
            data += result;
            size -= static_cast<std::size_t>(result);
        }
        return kIoSuccess;
    }

    IoCode Close(FileHandle file) override
    {
        if (kStandardStreamsShared && FdOf(file) <= STDERR_FILENO) {
            return kIoSuccess;
        }
        // Never retried: the descriptor is gone even when close reports EINTR.
        return close(FdOf(file)) == 0 ? kIoSuccess : IoCodeOfErrno(errno);
    }

    std::string DescribeLastFailure() const override { return t_lastError == 0 ? "" : std::strerror(t_lastError); }
};

}  // namespace

const std::string& StandardInputName()
{
    static const std::string name = "/dev/stdin";
    return name;
}

const std::string& StandardOutputName()
{
    static const std::string name = "/dev/stdout";
    return name;
}

FileSystem& PlatformFileSystem()
{
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace csvtotav
