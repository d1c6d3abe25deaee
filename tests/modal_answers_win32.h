#pragma once

// Answers the window's file dialogs and error boxes in place of a person,
// through the Win32 layer's modal seam, and records what each one was
// asked to show.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "answer_queue.h"
#include "application.h"
#include "win32/modal.h"

namespace csvtotav::ui::testing {

// The settings a file dialog was shown with, read before it was answered.
struct FileDialogSeen {
    FileDialogKind kind{};
    HWND owner = nullptr;
    std::wstring filter;  // the whole list, its NULs and the closing double NUL included
    DWORD filterIndex = 0;
    std::wstring startName;
    DWORD bufferSize = 0;
    DWORD flags = 0;
    bool title = false;
    bool initialFolder = false;
    bool defaultExtension = false;
};

struct MessageBoxSeen {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    TCursor cursor{};  // the application's cursor while the box shows
};

// Installs itself as the seam for its lifetime. Each dialog or box takes the
// next queued answer; one with none left is cancelled and counted in
// unexpected.
// What a test answers a dialog or box with.
struct DialogAnswer {
    enum class Kind { Choose, Cancel, Close } kind;
    std::wstring name;  // the file name chosen
};

class ModalAnswers : public AnswerQueue<DialogAnswer> {
public:
    ModalAnswers();
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // Confirms the name (UTF-8) in a file dialog, as if typed.
    void ChooseFile(const std::string& name);
    void CancelFileDialog();
    void CloseMessageBox();

    std::vector<FileDialogSeen> fileDialogs;
    std::vector<MessageBoxSeen> messageBoxes;
};

}  // namespace csvtotav::ui::testing
