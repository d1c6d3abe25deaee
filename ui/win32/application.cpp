#include "application.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <windows.h>

#include <commctrl.h>

#include "error_box.h"
#include "form.h"
#include "win32/layer.h"
#include "win32/native.h"
#include "win32/text_conversion.h"

namespace csvtotav::ui {
namespace {

// The program file name is read through a 256-character buffer, terminator
// included.
constexpr DWORD kProgramFileNameBuffer = 256;

// The title of the one application object, while it exists.
const std::string* g_title = nullptr;

TCursor g_cursor = TCursor::crDefault;

// Shown at once; the forms keep showing it while the mouse moves over them
// (WM_SETCURSOR), and a run, which handles no messages, keeps it anyway.
void ShowCursor(TCursor cursor)
{
    g_cursor = cursor;
    SetCursor(LoadCursorW(nullptr, cursor == TCursor::crHourGlass ? IDC_WAIT : IDC_ARROW));
}

std::string ProgramFileName()
{
    wchar_t name[kProgramFileNameBuffer] = {};
    const DWORD length = GetModuleFileNameW(nullptr, name, kProgramFileNameBuffer);
    return Utf8(std::wstring_view(name, length < kProgramFileNameBuffer ? length : kProgramFileNameBuffer - 1));
}

}  // namespace

struct TApplication::Impl {
    std::string title;
};

TApplication::TApplication(int& /*argc*/, char** /*argv*/)
{
    if (g_title != nullptr) {
        throw std::logic_error("Only one application object may exist");
    }
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    impl_ = std::make_unique<Impl>(Impl{DeriveTitle(ProgramFileName())});
    g_title = &impl_->title;
    SetErrorBoxCaption(impl_->title);
}

TApplication::~TApplication()
{
    SetErrorBoxCaption("");
    g_title = nullptr;
}

const std::string& TApplication::Title() const { return impl_->title; }

int TApplication::Run(TForm& mainForm)
{
    EndLoopWithForm(mainForm);
    mainForm.Show();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslateLayerMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

// Windows' own dialogs and message box speak the thread's user-interface
// language, which is the user's unless set: setting it is the loading.
bool LoadToolkitTranslations(const std::string& localeName)
{
    std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    std::replace(name.begin(), name.end(), '_', '-');
    const LCID locale = LocaleNameToLCID(Wide(name).c_str(), 0);
    if (locale == 0) {
        return false;
    }
    const LANGID language = LANGIDFROMLCID(locale);
    return SetThreadUILanguage(language) == language;
}

TCursor ScreenCursor() { return g_cursor; }

TScreenCursor::TScreenCursor(TCursor cursor)
    : previous_(g_cursor)
{
    ShowCursor(cursor);
}

TScreenCursor::~TScreenCursor() { ShowCursor(previous_); }

std::string DeriveTitle(const std::string& programFileName)
{
    constexpr std::size_t kMaxProgramFileNameLength = kProgramFileNameBuffer - 1;
    std::wstring name = Wide(programFileName).substr(0, kMaxProgramFileNameLength);
    if (const std::size_t separator = name.find_last_of(L"\\/"); separator != std::wstring::npos) {
        name.erase(0, separator + 1);
    }
    if (const std::size_t dot = name.find(L'.'); dot != std::wstring::npos) {
        name.resize(dot);
    }
    if (name.size() > 1) {
        CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    }
    return Utf8(name);
}

}  // namespace csvtotav::ui
