// What the window shows on its Win32 backend, where it differs from one
// backend to another: fonts, places, styles, the ANSI code page and the
// system's own dialogs, once for real. The behaviour the backends share is
// in window_suite.cpp.

#include "CSVtoTav1.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <windows.h>

#include <commdlg.h>

#include "application.h"
#include "modal_answers_win32.h"
#include "test_files.h"
#include "win32/native.h"
#include "win32/text_conversion.h"
#include "window_driver_win32.h"
#include "window_suite.h"

namespace {

namespace ui = csvtotav::ui;
using csvtotav::test::PressKey;
using csvtotav::test::Pump;
using csvtotav::test::RgbOf;
using csvtotav::test::TextOf;
using ui::NativeWindow;
using ui::testing::ModalAnswers;

// A literal with the NULs inside it.
template <std::size_t N>
std::wstring Whole(const wchar_t (&text)[N])
{
    return std::wstring(text, N - 1);
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

class Win32WindowTest : public csvtotav::test::WindowTest {
protected:
    int LineHeight() const { return driver->LineHeight(form->Edit1); }

    ModalAnswers& answers = csvtotav::test::AnswersOf(*driver);
};

// ---- Layout ----

// The places, texts and tab order are the shared suite's; these are the
// Win32 backend's own.

TEST_F(Win32WindowTest, WindowHasItsFrameBackgroundAndIcon)
{
    const HWND window = NativeWindow(*form);
    const LONG_PTR style = StyleOf(window);
    for (const LONG_PTR flag : {WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME, WS_CAPTION}) {
        EXPECT_EQ(style & flag, flag) << std::hex << flag;
    }
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), static_cast<LONG_PTR>(COLOR_BTNFACE + 1));
    // The application's icon, 32 by 32, not the system's default one.
    const HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon, LoadIconW(nullptr, IDI_APPLICATION));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(Win32WindowTest, FontIsEightPointSansSerifInLinesOfThirteen)
{
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(NativeWindow(form->Label1), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(description.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(description.lfWeight, FW_NORMAL);
    EXPECT_FALSE(description.lfItalic);
    for (const HWND control : {NativeWindow(form->Edit1), NativeWindow(form->Button3), NativeWindow(form->Label4)}) {
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
    }
    EXPECT_EQ(LineHeight(), 13) << ui::Utf8(description.lfFaceName);
}

TEST_F(Win32WindowTest, ControlsHaveTheirStyles)
{
    for (const HWND box :
         {NativeWindow(form->Edit1), NativeWindow(form->Edit2), NativeWindow(form->Edit3), NativeWindow(form->Edit4)}) {
        EXPECT_NE(StyleOf(box) & WS_TABSTOP, 0) << "read-only boxes take the focus too";
        EXPECT_NE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "a border";
        EXPECT_GE(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "no limit";
    }
    for (const HWND button : {NativeWindow(form->Button1), NativeWindow(form->Button2), NativeWindow(form->Button3)}) {
        EXPECT_EQ(StyleOf(button) & BS_TYPEMASK, BS_PUSHBUTTON) << "no default button";
    }
    for (const HWND label : {NativeWindow(form->Label1), NativeWindow(form->Label2), NativeWindow(form->Label3),
                             NativeWindow(form->Label4)}) {
        EXPECT_NE(StyleOf(label) & SS_NOPREFIX, 0) << "no accelerator";
    }
}

// ---- Keyboard ----

TEST_F(Win32WindowTest, FocusedButtonLooksLikeTheDefaultButton)
{
    SetFocus(NativeWindow(form->Button2));
    PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), NativeWindow(form->Button3));
    EXPECT_EQ(StyleOf(NativeWindow(form->Button3)) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(StyleOf(NativeWindow(form->Button2)) & BS_TYPEMASK, BS_PUSHBUTTON);
    PressKey(VK_TAB);
    EXPECT_EQ(StyleOf(NativeWindow(form->Button3)) & BS_TYPEMASK, BS_PUSHBUTTON) << "the look goes with the focus";
}

// ---- File choosers ----

// What the system's dialogs are asked for beyond what the window suite
// reads: the whole filter lists, the name buffer and the flags.
TEST_F(Win32WindowTest, FileDialogsGetTheirSettings)
{
    answers.CancelFileDialog();
    driver->Click(form->Button1);
    answers.CancelFileDialog();
    driver->Click(form->Button2);
    ASSERT_EQ(answers.fileDialogs.size(), 2u);
    for (const auto& seen : answers.fileDialogs) {
        EXPECT_EQ(seen.owner, NativeWindow(*form)) << "modal for the window";
        EXPECT_EQ(seen.filterIndex, 1u);
        EXPECT_NE(seen.flags & OFN_HIDEREADONLY, 0u);
    }
    const auto& open = answers.fileDialogs[0];
    EXPECT_EQ(open.filter, Whole(L"CSV files (*.csv)\0*.CSV\0\0"));
    EXPECT_EQ(open.startName, L"") << "nothing chosen yet";
    EXPECT_EQ(open.bufferSize, 260u) << "names of at most 259 characters";
    EXPECT_FALSE(open.title);
    EXPECT_FALSE(open.initialFolder);
    EXPECT_NE(open.flags & OFN_ENABLESIZING, 0u);
    for (const DWORD check : {OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, OFN_OVERWRITEPROMPT, OFN_CREATEPROMPT,
                              OFN_ALLOWMULTISELECT, OFN_NOVALIDATE}) {
        EXPECT_EQ(open.flags & check, 0u) << std::hex << check;
    }
    EXPECT_EQ(answers.fileDialogs[1].filter, Whole(L"SCR file (*.scr)\0*.scr\0\0"));
}

// The longest name the dialog exchanges, 259 characters, whole.
TEST_F(Win32WindowTest, DialogsExchangeTheLongestNameWhole)
{
    const std::string longest = "C:\\" + std::string(252, 'n') + ".csv";
    ASSERT_EQ(longest.size(), 259u);
    ChooseInput(longest);
    EXPECT_EQ(form->OpenDialog1.FileName, longest);
    answers.CancelFileDialog();
    driver->Click(form->Button1);
    EXPECT_EQ(answers.fileDialogs.back().startName, ui::Wide(longest));
}

// ---- Create command ----

TEST_F(Win32WindowTest, BoxesOfBothKindsTakeTheSystemsColours)
{
    EXPECT_EQ(driver->TextColor(form->Edit1), RgbOf(GetSysColor(COLOR_WINDOWTEXT)));
    // Every box on the window background, read-only ones too.
    const HDC dc = CreateCompatibleDC(nullptr);
    for (const auto& [box, question] : {std::pair{NativeWindow(form->Edit1), WM_CTLCOLORSTATIC},
                                        std::pair{NativeWindow(form->Edit3), WM_CTLCOLOREDIT}}) {
        const LRESULT brush =
            SendMessageW(NativeWindow(*form), question, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_WINDOW));
        EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    }
    DeleteDC(dc);
}

TEST_F(Win32WindowTest, ErrorBoxIsAnApplicationModalErrorBoxWithOk)
{
    FailARun();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    EXPECT_EQ(answers.messageBoxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_APPLMODAL));
    EXPECT_EQ(answers.messageBoxes[0].owner, NativeWindow(*form));
}

// The run's texts are 8-bit texts in the ANSI code page, in which the
// application that runs the script reads it: the typed texts reach the run
// so, and a text read from the point list is shown as the code page reads
// it. A typed character that the code page cannot hold is refused before
// any file is touched, never replaced ("\u0151" would become "o").
TEST_F(Win32WindowTest, TextsAreInTheAnsiCodePage)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the rows are for code page 1252, not " << GetACP();
    }
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    ChooseInput(input);
    ChooseOutput(output);
    struct Row {
        const char* boxSize;
        const char* colorCode;
        const char* points;
        const char* scriptHolds;  // or nullptr: the script is as it was
        const wchar_t* shown;     // or nullptr: no error box
    };
    const Row rows[] = {
        {"10", "Gr\xC3\xBCn \xC3\xA9\xE2\x82\xAC", "1,2\n", "\r\nCOLOR Gr\xFCn \xE9\x80\r\n", nullptr},
        {"10", "72", "1,2\nK\xE9,1\n", "\r\nBOX -4.00000,-3.00000 6.00000,7.00000\r\n",
         L"'K\u00e9' is not a valid floating point value."},
        {"1\xC3\xA4", "72", "1,2\n", "\r\nCOLOR 72\r\n", L"'1\u00e4' is not a valid floating point value."},
        // The refusal names the box by its label.
        {"10", "a\xCE\xA9", "1,2\n", nullptr,
         L"Tav color code: '\u03a9' in 'a\u03a9' is not a character of the ANSI code page 1252."},
        {"1\xC5\x91", "a\xCE\xA9", "1,2\n", nullptr,
         L"Box size: '\u0151' in '1\u0151' is not a character of the ANSI code page 1252."},
        {"10", "\xF0\x9F\x98\x80", "1,2\n", nullptr,
         L"Tav color code: '\U0001F600' in '\U0001F600' is not a character of the ANSI code page 1252."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.boxSize) + " " + row.colorCode);
        driver->WriteFile(input, row.points);
        driver->WriteFile(output, "old");
        form->Edit3.SetText(row.boxSize);
        form->Edit4.SetText(row.colorCode);
        const std::size_t boxesBefore = answers.messageBoxes.size();
        if (row.shown != nullptr) {
            answers.CloseMessageBox();
        }
        Create();
        if (row.shown != nullptr) {
            ASSERT_EQ(answers.messageBoxes.size(), boxesBefore + 1);
            EXPECT_EQ(answers.messageBoxes.back().text, row.shown);
        } else {
            EXPECT_EQ(answers.messageBoxes.size(), boxesBefore);
        }
        const std::string script = driver->ReadFile(output);
        if (row.scriptHolds != nullptr) {
            EXPECT_NE(script.find(row.scriptHolds), std::string::npos) << script;
        } else {
            EXPECT_EQ(script, "old");
        }
        EXPECT_EQ(form->Edit4.Text(), row.colorCode) << "the box keeps what was typed";
    }
}

// ---- The application's cursor and language ----

TEST_F(Win32WindowTest, ScreenCursorIsTheWaitCursorOverTheWindow)
{
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    {
        const ui::TScreenCursor busy(ui::TCursor::crHourGlass);
        EXPECT_EQ(GetCursor(), wait) << "at once";
        {
            const ui::TScreenCursor normal(ui::TCursor::crDefault);
            EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
            EXPECT_NE(GetCursor(), wait);
        }
        EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crHourGlass);
        // The form keeps it wherever the mouse goes over it.
        SetCursor(nullptr);
        SendMessageW(NativeWindow(*form), WM_SETCURSOR, reinterpret_cast<WPARAM>(NativeWindow(form->Edit3)),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
    EXPECT_NE(GetCursor(), wait);
}

TEST(ToolkitTranslations, SetTheLanguageOfTheSystemsDialogs)
{
    const LANGID saved = GetThreadUILanguage();
    EXPECT_FALSE(ui::LoadToolkitTranslations("xx_NOWHERE"));
    EXPECT_TRUE(ui::LoadToolkitTranslations("de_DE"));
    const LANGID german = GetThreadUILanguage();
    EXPECT_TRUE(ui::LoadToolkitTranslations("fr_FR.UTF-8"));
    const LANGID french = GetThreadUILanguage();
    SetThreadUILanguage(saved);
    if (csvtotav::test::RunningUnderWine()) {
        GTEST_SKIP() << "wine keeps no user-interface language of a thread";
    }
    EXPECT_EQ(german, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    EXPECT_EQ(french, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
}

// ---- The system's own dialogs ----

// Acts on the dialog or message box shown by this thread, as a person
// would, from a timer that the dialog's own message loop runs.
class SystemDialogs {
public:
    using Step = std::function<void(HWND dialog)>;

    explicit SystemDialogs(std::deque<Step> steps)
        : steps_(std::move(steps))
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { current_->Act(); });
    }
    ~SystemDialogs()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool done() const { return steps_.empty(); }

private:
    static HWND ShownDialog()
    {
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM result) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (std::wstring(name) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
                    *reinterpret_cast<HWND*>(result) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    void Act()
    {
        const HWND dialog = ShownDialog();
        if (dialog == nullptr || steps_.empty() || acting_) {
            return;
        }
        acting_ = true;
        const Step step = steps_.front();
        steps_.pop_front();
        step(dialog);
        acting_ = false;
    }

    static inline SystemDialogs* current_ = nullptr;
    std::deque<Step> steps_;
    UINT_PTR timer_ = 0;
    bool acting_ = false;
};

// Types a name into a file dialog's name box and confirms it.
SystemDialogs::Step TypeName(const std::string& name)
{
    return [name](HWND dialog) {
        constexpr int kNameBox = 0x47c;  // cmb13, the name box of an Explorer-style dialog
        SendMessageW(dialog, CDM_SETCONTROLTEXT, kNameBox, reinterpret_cast<LPARAM>(ui::Wide(name).c_str()));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    };
}

TEST_F(Win32WindowTest, SystemDialogsTakeTypedNamesAndGiveTheFocusBack)
{
    const std::string input = InFolder("typed.csv");
    const std::string output = InFolder("typed");
    ui::SetModalCalls({}, {});  // the system's own dialogs, not the answers
    const HWND window = NativeWindow(*form);
    bool windowDisabled = false;
    std::wstring boxCaption;
    SystemDialogs person({
        TypeName(input),
        TypeName(output),
        [&](HWND box) {
            windowDisabled = !IsWindowEnabled(window);
            boxCaption = TextOf(box);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        },
    });
    SetFocus(NativeWindow(form->Button1));
    SendMessageW(NativeWindow(form->Button1), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(form->Edit1.Text(), input);
    EXPECT_EQ(GetFocus(), NativeWindow(form->Button1)) << "the focus is back where it was";
    SendMessageW(NativeWindow(form->Button2), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(form->Edit2.Text(), output + ".scr");
    SendMessageW(NativeWindow(form->Button3), BM_CLICK, 0, 0);  // the typed point list does not exist
    Pump();
    EXPECT_TRUE(person.done());
    EXPECT_TRUE(windowDisabled) << "the error box is modal";
    wchar_t program[256] = {};
    GetModuleFileNameW(nullptr, program, 256);
    EXPECT_EQ(ui::Utf8(boxCaption), ui::DeriveTitle(ui::Utf8(program)));
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(GetFocus(), NativeWindow(form->Button3));
}

}  // namespace
