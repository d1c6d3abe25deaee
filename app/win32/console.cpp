/*
 * Console support for the Windows program: it puts the standard streams in binary mode and turns
 * wide arguments into UTF-8, and writes error text as UTF-16 to a console or as raw bytes to a
 * redirected stream. It also checks whether the console can show progress, reports its width and
 * the sizes of regular files. A control-event handler ends the process after writing the text
 * stored through InterruptText.
 */
#include "console.h"

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "user_locale.h"
#include "win32/text.h"

namespace csvtotav {

namespace {

// True only for a console handle; mode receives its current mode.
bool IsConsole(HANDLE handle, DWORD& mode) { return handle != nullptr && GetConsoleMode(handle, &mode) != 0; }

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI EndOnControlEvent(DWORD event)
{
    if (const std::string* text = InterruptText().load()) {
        WriteStandardError(*text);
    }
    // Exit code is 128 plus the signal number: Ctrl+C gives 130 (SIGINT 2), other events 143
    // (SIGTERM 15).
    ExitProcess(128 + (event == CTRL_C_EVENT ? SIGINT : SIGTERM));
}

}  // namespace

std::vector<std::string> StartConsoleProgram(int argc, wchar_t** argv)
{
    for (FILE* stream : {stdin, stdout, stderr}) {
        // Binary mode keeps the C runtime from turning LF into CR LF.
        _setmode(_fileno(stream), _O_BINARY);
    }
    std::vector<std::string> arguments;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(Utf8FromWide(argv[i]));
    }
    return arguments;
}

std::optional<std::string> RunTextFromArgument(std::string_view argument, std::string& refusal)
{
    return ToAnsiCodePage(argument, refusal);
}

void WriteStandardError(std::string_view text)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!IsConsole(error, mode)) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        return;
    }
    // Bytes that are not UTF-8 (such as a point list's own text quoted in a
    // message) become U+FFFD: a console can only show characters.
    const std::wstring wide = WideFromUtf8(text);
    const wchar_t* next = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
        DWORD written = 0;
        // At most 32768 characters per call; a partial write continues from where it stopped.
        const DWORD ask = left > 32768 ? 32768 : static_cast<DWORD>(left);
        if (!WriteConsoleW(error, next, ask, &written, nullptr) || written == 0) {
            return;  // a console that takes no text: nothing else can show it
        }
        next += written;
        left -= written;
    }
}

bool StandardErrorShowsProgress()
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!IsConsole(error, mode)) {
        return false;
    }
    // Already on, or switched on now; false when the console refuses the mode.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::optional<std::size_t> StandardErrorColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) ||
        info.srWindow.Right < info.srWindow.Left) {
        return std::nullopt;
    }
    // Bounds are inclusive: Left 0 and Right 79 give 80 columns.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::optional<std::uint64_t> RegularFileSize(const std::string& name)
{
    const std::optional<std::wstring> wide = WideFromUtf8Strict(name);
    // A name that is not valid UTF-8, or is empty, gives no size.
    if (!wide || wide->empty()) {
        return std::nullopt;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::atomic<const std::string*>& InterruptText()
{
    // Null until a caller stores a text; until then the handler writes nothing.
    static std::atomic<const std::string*> text{nullptr};
    return text;
}

// From here, Ctrl+C and other control events end the process through EndOnControlEvent.
void EndOnInterrupt() { SetConsoleCtrlHandler(EndOnControlEvent, TRUE); }

}  // namespace csvtotav
