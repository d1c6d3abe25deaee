/*
 * Keeps one replaceable file-dialog call and one message-box call in function-local statics;
 * SetModalCalls overwrites both together, and each Show function forwards to its installed call
 * when that is non-empty, else to the system's own.
 */
#include "win32/modal.h"

#include <utility>

namespace csvtotav::ui {

namespace {

FileDialogCall& FileDialogSlot()
{
    // Starts empty, so the system's dialog is used until SetModalCalls installs a call.
    static FileDialogCall call;
    return call;
}

MessageBoxCall& MessageBoxSlot()
{
    static MessageBoxCall call;
    return call;
}

}  // namespace

void SetModalCalls(FileDialogCall fileDialog, MessageBoxCall messageBox)
{
    FileDialogSlot() = std::move(fileDialog);
    MessageBoxSlot() = std::move(messageBox);
}

bool ShowFileDialog(FileDialogKind kind, OPENFILENAMEW& settings)
{
    if (FileDialogSlot()) {
        return FileDialogSlot()(kind, settings);
    }
    // The system calls return zero on cancel or error, so both give false here.
    return (kind == FileDialogKind::Open ? GetOpenFileNameW(&settings) : GetSaveFileNameW(&settings)) != 0;
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    if (MessageBoxSlot()) {
        return MessageBoxSlot()(owner, text, caption, type);
    }
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

}  // namespace csvtotav::ui
