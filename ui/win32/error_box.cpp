#include "error_box.h"

#include <windows.h>

#include "win32/modal.h"
#include "win32/text_conversion.h"

namespace csvtotav::ui {

namespace {

std::wstring& Caption()
{
    static std::wstring caption;
    return caption;
}

}  // namespace

void HandleException()
{
    const TErrorText failure = CurrentErrorText();
    const std::wstring text =
        failure.encoding == TTextEncoding::kRun ? WideFromAnsiCodePage(failure.text) : Wide(failure.text);
    // Owned by the active window, which stays disabled while the box is open
    // and gets the focus back where it was when it closes; with none active,
    // every window of the thread is disabled. Windows' own box sizes itself
    // to its caption and text.
    const HWND owner = GetActiveWindow();
    ShowMessageBox(owner, text, Caption(), MB_OK | MB_ICONERROR | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
}

void SetErrorBoxCaption(const std::string& caption) { Caption() = Wide(caption); }

}  // namespace csvtotav::ui
