/*
 * Console services for POSIX: ending on SIGINT or SIGTERM, repairing closed standard streams, and
 * facts about standard error and file sizes. InterruptRemoves and InterruptText hold pointers that
 * the handler reads at any moment once EndOnInterrupt has installed it, so a string must outlive
 * its time in either one. On a signal, the handler unlinks the named file, writes the text to
 * standard error and exits.
 */
#include "console.h"
#include "program_start.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shown_text.h"

namespace csvtotav {

namespace {

// The handler reads these atomics, and only lock-free atomics may be touched from a signal
// handler.
static_assert(std::atomic<const std::string*>::is_always_lock_free);

// No more than atomic loads, unlink(2), write(2) and _exit(2), all
// async-signal-safe.
extern "C" void EndOnSignal(int signal)
{
    if (const std::string* name = InterruptRemoves().load()) {
        unlink(name->c_str());
    }
    if (const std::string* text = InterruptText().load()) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text->data(), text->size());
    }
    // This is the shell's status for a signal: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    _exit(128 + signal);
}

}  // namespace

std::atomic<const std::string*>& InterruptText()
{
    static std::atomic<const std::string*> text{nullptr};
    return text;
}

std::atomic<const std::string*>& InterruptRemoves()
{
    static std::atomic<const std::string*> name{nullptr};
    return name;
}

void EndOnInterrupt()
{
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        // A signal the program was started with ignored, as for a background job, stays ignored.
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            continue;
        }
        // The query above filled action with the old disposition, so it is cleared before use.
        action = {};
        action.sa_handler = EndOnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

void OpenClosedStandardStreams()
{
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means the descriptor is closed; an open one, or any other failure, is left as
        // it is.
        if (fcntl(stream, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lowest free number is this one, the ones below being open.
        const int fd = open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        // A different number, or -1, means open failed or the streams below were not open.
        if (fd != stream) {
            // Nothing can be made safe without it: end before touching anything.
            constexpr char kMessage[] = "csv2tav: cannot open /dev/null for a closed standard stream\n";
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
            _exit(1);
        }
    }
}

std::string ShownRunText(std::string_view text) { return EscapeForTerminal(text); }

// Lines already end in LF here, so the text is copied unchanged.
std::string WithSystemLineEnds(std::string_view text) { return std::string(text); }

void WriteStandardError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Progress is drawn only when standard error is a terminal.
bool StandardErrorShowsProgress() { return isatty(STDERR_FILENO) == 1; }

std::optional<std::size_t> StandardErrorColumns()
{
    struct winsize size {};
    // A width of zero means the terminal does not know its size.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return std::nullopt;
    }
    return size.ws_col;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& name)
{
    struct stat status {};
    // Only a regular file gives a size: a FIFO, a device or a directory gives none.
    if (stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return static_cast<std::uint64_t>(status.st_size);
    }
    return std::nullopt;
}

}  // namespace csvtotav
