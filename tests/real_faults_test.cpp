// Runs against real faults of the operating system, where they are cheap to
// bring about: a full file system, a process out of file descriptors, and
// another process holding a file. (Faults that cannot be made real cheaply
// are injected through the file layer in generation_run_test.cpp.) In every
// case the point list file must come out byte for byte as it went in.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "generation_run.h"
#include "number_text.h"
#include "run_failure.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using test::Exists;
using test::ReadBytes;
using test::SeparatorGuard;
using test::TempDir;
using test::WriteBytes;

// 300 points of 40-odd script bytes each: about 13,000 bytes of script,
// more than the small file system below can take.
std::string ManyPoints()
{
    std::string points;
    for (int i = 0; i < 300; ++i) {
        points += std::to_string(i) + ".5,-" + std::to_string(i) + ".25\r\n";
    }
    return points;
}

class RealFaultsTest : public ::testing::Test {
protected:
    RealFaultsTest()
        : points_(dir_.File("points.csv"))
        , script_(dir_.File("boxes.scr"))
    {
        WriteBytes(points_, pointBytes_);
    }

    ~RealFaultsTest() override { EXPECT_EQ(pointBytes_, ReadBytes(points_)) << "the point list file changed"; }

    // The failure's whole message, or "" for success.
    std::string Run(const std::string& script)
    {
        try {
            GenerateBoxScript(points_, script, "10", "72");
        } catch (const RunFailure& failure) {
            return failure.Message();
        }
        return "";
    }

    // The script a run without faults writes.
    std::string WholeScript()
    {
        const std::string reference = dir_.File("reference.scr");
        EXPECT_EQ("", Run(reference));
        return ReadBytes(reference);
    }

    TempDir dir_;
    SeparatorGuard separator_{'.'};
    const std::string pointBytes_ = ManyPoints();
    std::string points_;
    std::string script_;
};

// ---- A full file system ----

// A tmpfs of a few pages, mounted for the test's lifetime (read-only with
// MS_RDONLY in `flags`). In a mount namespace of the test's own where one
// can be made, so that the mount cannot outlive the process even if the
// test dies.
class SmallFileSystem {
public:
    static constexpr const char* kSize = "size=64k";

    explicit SmallFileSystem(const std::string& folder, unsigned long flags = 0)
        : folder_(folder)
    {
        if (geteuid() != 0) {
            why_ = "mounting a tmpfs needs root";
            return;
        }
        // Without a namespace of its own the test mounts in the shared one
        // and unmounts at the end; a namespace whose mounts would still
        // propagate to the shared one is no use.
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_ = std::string("cannot make the test's mounts private: ") + std::strerror(errno);
            return;
        }
        mkdir(folder_.c_str(), 0700);
        if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | flags, kSize) != 0) {
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem()
    {
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }

private:
    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

// Fills the file system at `folder` to the last block, then frees one page
// again; gives how many bytes are left to write there (0 on a failure).
std::size_t FillAllButOnePage(const std::string& folder)
{
    const long page = sysconf(_SC_PAGESIZE);
    const std::string filler = folder + "/filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return 0;
    }
    const std::string block(static_cast<std::size_t>(page), 'f');
    std::size_t filled = 0;
    for (ssize_t written; (written = write(fd, block.data(), block.size())) > 0;) {
        filled += static_cast<std::size_t>(written);
    }
    const bool full = errno == ENOSPC;
    const std::size_t pages = (filled + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page);
    const bool freed =
        pages > 0 && ftruncate(fd, static_cast<off_t>((pages - 1) * static_cast<std::size_t>(page))) == 0;
    close(fd);
    return full && freed ? static_cast<std::size_t>(page) : 0;
}

TEST_F(RealFaultsTest, FullDiskKeepsTheBlocksWrittenBeforeIt)
{
    const std::string whole = WholeScript();
    SmallFileSystem small(dir_.File("small"));
    if (!small.Mounted()) {
        GTEST_SKIP() << small.WhyNot();
    }
    const std::size_t room = FillAllButOnePage(dir_.File("small"));
    ASSERT_GT(room, 0u) << "could not fill the small file system";
    ASSERT_GT(whole.size(), room);

    const std::string script = dir_.File("small/boxes.scr");
    EXPECT_EQ("I/O error 112", Run(script));
    // The page that was left holds whole 128-byte blocks, and nothing of the
    // block whose write failed.
    const std::string kept = ReadBytes(script);
    EXPECT_EQ(room, kept.size());
    EXPECT_EQ(0u, kept.size() % 128);
    EXPECT_EQ(whole.substr(0, kept.size()), kept);
}

// A real EROFS, which no other run here meets: the box script is refused
// in the words of a file the user may not write.
TEST_F(RealFaultsTest, ReadOnlyFileSystemDeniesTheScript)
{
    SmallFileSystem readOnly(dir_.File("read-only"), MS_RDONLY);
    if (!readOnly.Mounted()) {
        GTEST_SKIP() << readOnly.WhyNot();
    }
    try {
        GenerateBoxScript(points_, dir_.File("read-only/boxes.scr"), "10", "72");
        ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
        EXPECT_EQ("File access denied", failure.Message());
        EXPECT_EQ(std::strerror(EROFS), failure.SystemDescription());
        EXPECT_EQ(FailureFile::kBoxScript, failure.File());
    }
    EXPECT_FALSE(Exists(dir_.File("read-only/boxes.scr")));
}

// ---- No file descriptor left ----

// Runs `body` in a child process whose file descriptors are all in use up to
// a lowered limit, less `spare` of them; gives what the body returned.
template <typename Body>
std::string InChildOutOfDescriptors(int spare, Body body)
{
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // A failure thrown once while descriptors remain: a sanitizer's
        // first check of a type opens a pipe of its own, which would fail
        // below and be taken for a bad object.
        try {
            ParseDecimal("x");
        } catch (const RunFailure&) {
        }
        // A limit well above the descriptors the test already holds, then
        // every descriptor below it in use but `spare`.
        constexpr rlim_t kLimit = 64;
        const struct rlimit limit {
            kLimit, kLimit
        };
        std::string result = "cannot lower the limit";
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) {
            int last = -1;
            for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) {
                last = fd;
            }
            const bool exhausted = errno == EMFILE;
            for (int i = 0; i < spare && last >= 0; ++i) {
                close(last - i);
            }
            result = exhausted ? body() : "the limit did not bite";
        }
        const ssize_t ignored = write(channel[1], result.data(), result.size());
        (void)ignored;
        _exit(0);  // no test teardown, no atexit handlers in the child
    }
    close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return result;
}

TEST_F(RealFaultsTest, TooManyOpenFiles)
{
    WriteBytes(script_, "keep me");
    struct Row {
        const char* name;
        int spare;  // descriptors left free
        std::string message;
        std::string script;
    };
    const Row rows[] = {
        {"the point list file cannot be opened", 0, "Too many open files", "keep me"},
        {"the box script file cannot be created", 1, "Too many open files", "keep me"},
        {"both files fit: the run goes through", 2, "", WholeScript()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(script_, "keep me");
        EXPECT_EQ(row.message, InChildOutOfDescriptors(row.spare, [&] { return Run(script_); }));
        EXPECT_EQ(row.script, ReadBytes(script_));
    }
}

// ---- Another process holding a file ----

// A child process that holds an open-file-description write lock on a file
// until destroyed.
class LockingProcess {
public:
    explicit LockingProcess(const std::string& name)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release_[1]);
            const int fd = open(name.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char held = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
            const ssize_t sent = write(ready[1], &held, 1);
            char ignored;
            const ssize_t got = read(release_[0], &ignored, 1);  // until the parent closes its end
            _exit(sent == 1 && got == 0 ? 0 : 1);
        }
        close(ready[1]);
        close(release_[0]);
        char held = 'n';
        locked_ = read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
    }
    ~LockingProcess()
    {
        if (child_ > 0) {
            close(release_[1]);
            int status = 0;
            waitpid(child_, &status, 0);
        }
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;

    bool Locked() const { return locked_; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};

TEST_F(RealFaultsTest, FileHeldForWritingByAnotherProcess)
{
    const std::string whole = WholeScript();
    for (const bool holdPointList : {true, false}) {
        SCOPED_TRACE(holdPointList ? "the point list file held" : "the box script file held");
        WriteBytes(script_, "keep me");
        {
            LockingProcess other(holdPointList ? points_ : script_);
            ASSERT_TRUE(other.Locked());
            EXPECT_EQ("I/O error 32", Run(script_));
            EXPECT_EQ("keep me", ReadBytes(script_));
        }
        // Once the other process is gone, nothing of the refusal lingers.
        EXPECT_EQ("", Run(script_));
        EXPECT_EQ(whole, ReadBytes(script_));
    }
}

}  // namespace
}  // namespace csvtotav
