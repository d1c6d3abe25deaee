/*
 * Console services for Windows. They turn the wide command line into UTF-8 and put the streams in
 * binary mode. Text shown to the console goes out as UTF-16, and text redirected to a file or pipe
 * is converted to the ANSI code page with CRLF line ends. Ctrl+C and other console events are
 * handled on the system's own thread: it deletes the file held in InterruptRemoves, writes
 * InterruptText and exits.
 */
#include "console.h"
#include "program_start.h"

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "shown_text.h"
#include "user_locale.h"
#include "win32/code_page.h"
#include "win32/text.h"

namespace csvtotav {

namespace {

// GetConsoleMode fails for files and pipes, which tells a console apart and also reads its mode.
bool IsConsole(HANDLE handle, DWORD& mode) { return handle != nullptr && GetConsoleMode(handle, &mode) != 0; }

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI EndOnControlEvent(DWORD event)
{
    // The run may still hold the file open: it is shared for deletion.
    if (const std::string* name = InterruptRemoves().load()) {
        // A name that is not valid UTF-8 names no file, so nothing is deleted.
        if (const std::optional<std::wstring> wide = WideFromUtf8Strict(*name)) {
            DeleteFileW(wide->c_str());
        }
    }
    if (const std::string* text = InterruptText().load()) {
        WriteStandardError(*text);
    }
    // CTRL_C_EVENT exits with 130 (SIGINT is 2); break, close, logoff and shutdown exit with 143
    // (SIGTERM is 15).
    ExitProcess(128 + (event == CTRL_C_EVENT ? SIGINT : SIGTERM));
}

}  // namespace

std::vector<std::string> StartConsoleProgram(int argc, wchar_t** argv)
{
    for (FILE* stream : {stdin, stdout, stderr}) {
        // Binary mode stops CRLF translation and stops byte 26 from ending the input.
        _setmode(_fileno(stream), _O_BINARY);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(Utf8FromWide(argv[i]));
    }
    return arguments;
}

std::string ShownRunText(std::string_view text)
{
    // The text is in the ANSI code page here; only a UTF-8 code page can go straight to the
    // escaper.
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) {
        return EscapeForTerminal(text);
    }
    std::string shown;
    while (!text.empty()) {
        // In a double-byte code page a lead byte and the byte after it make one character;
        // otherwise one byte is one character.
        const std::size_t length = text.size() >= 2 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[0])) ? 2 : 1;
        wchar_t character[2] = {};
        const int count =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(length), character, 2);
        // C0 controls, DEL and the C1 range 0x80 to 0x9F count as control characters, so they are
        // escaped rather than shown.
        const bool control = count == 1 && (character[0] < 0x20 || (character[0] >= 0x7F && character[0] <= 0x9F));
        if (count <= 0 || control) {
            // Byte by byte: a single byte is escaped unless it is a
            // printable ASCII character.
            for (std::size_t i = 0; i < length; ++i) {
                shown += EscapeForTerminal(text.substr(i, 1));
            }
        } else {
            // A printable character goes to the escaper as UTF-8, the form EscapeForTerminal
            // takes.
            shown += EscapeForTerminal(Utf8FromWide(std::wstring_view(character, static_cast<std::size_t>(count))));
        }
        text.remove_prefix(length);
    }
    return shown;
}

std::string WithSystemLineEnds(std::string_view text)
{
    std::string out;
    // Room for about one added CR per 16 bytes, so a guess that is short only makes the string
    // grow.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR is kept as it is: "a\nb" becomes "a\r\nb" and "a\r\nb"
        // stays the same.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

void WriteStandardError(std::string_view text)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!IsConsole(error, mode)) {
        // When redirected, the bytes go to the ANSI code page, with escapes for characters it
        // lacks, and get CRLF line ends.
        const std::string bytes = WithSystemLineEnds(ToAnsiCodePageWithEscapes(text));
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        return;
    }
    const std::wstring wide = WideFromUtf8(text);
    const wchar_t* next = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
        DWORD written = 0;
        // At most 32768 characters go into each call, and partial writes are resumed from the
        // first unwritten character.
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
    // Progress needs virtual terminal sequences; if they are off, turning them on must succeed.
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
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::optional<std::uint64_t> RegularFileSize(const std::string& name)
{
    const std::optional<std::wstring> wide = WideFromUtf8Strict(name);
    // An empty name, or one that is not UTF-8, names no file.
    if (!wide || wide->empty()) {
        return std::nullopt;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    // High and low halves: a high of 1 and a low of 0 give 4294967296 bytes.
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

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

void EndOnInterrupt() { SetConsoleCtrlHandler(EndOnControlEvent, TRUE); }

}  // namespace csvtotav
