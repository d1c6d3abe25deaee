#include "application.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <windows.h>

#include <commctrl.h>

#include "backend.h"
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

std::string ProgramFileName()
{
    wchar_t name[kProgramFileNameBuffer] = {};
    const DWORD length = GetModuleFileNameW(nullptr, name, kProgramFileNameBuffer);
    return Utf8(std::wstring_view(name, length < kProgramFileNameBuffer ? length : kProgramFileNameBuffer - 1));
}

}  // namespace

namespace backend {

// Shown at once; the forms keep showing it while the mouse moves over them
// (WM_SETCURSOR), and a run, which handles no messages, keeps it anyway.
void ShowCursor(TCursor /*shown*/, TCursor cursor)
{
    SetCursor(LoadCursorW(nullptr, cursor == TCursor::crHourGlass ? IDC_WAIT : IDC_ARROW));
}

const std::u16string_view kFolderSeparators = u"\\/";

std::u16string FileNameText(const std::string& fileName)
{
    const std::wstring name = Wide(fileName);
    return std::u16string(name.begin(), name.end());
}

std::u16string LowerCase(std::u16string_view text)
{
    std::wstring lower(text.begin(), text.end());
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return std::u16string(lower.begin(), lower.end());
}

std::string TitleText(const std::u16string& title) { return Utf8(std::wstring(title.begin(), title.end())); }

}  // namespace backend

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

}  // namespace csvtotav::ui
