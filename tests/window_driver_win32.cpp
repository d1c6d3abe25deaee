/*
 * Drives the form's real Win32 windows in-process. Keys are posted to a window and then run
 * through Pump, which gives the layer's PreTranslateLayerMessage the first look, as the
 * application's message loop does. Clicks, pastes and colour questions go to the window as
 * messages. Dialog and error box answers are queued in and read back from the inherited answers.
 * SetUserDecimalComma changes the user's locale setting, which is shared beyond this process, so
 * it saves the old separator and thread locale, and the destructor writes both back.
 */
#include "window_driver_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <commdlg.h>

#include "form.h"
#include "number_text.h"
#include "test_files.h"
#include "win32/native.h"
#include "win32/text_conversion.h"

namespace csvtotav::test {

void Pump()
{
    MSG message;
    // The loop checks the queue again after each dispatch, so messages posted while one is being
    // handled run too, and it returns only when the queue is empty.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A message that the layer reports it handled is not translated or dispatched, just as in
        // the application's own loop.
        if (!ui::PreTranslateLayerMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// GetFocus reports the focus of the calling thread, which is the thread that owns the form's
// windows.
void PressKey(UINT key, bool extended) { PressKeyOn(GetFocus(), key, extended); }

void PressKeyOn(HWND window, UINT key, bool extended)
{
    // Bit 24 of the key's data marks the keypad's Enter; bits 30 and 31 a release.
    const LPARAM data = extended ? 0x01000001 : 1;
    // The keys are posted rather than sent, so they go through Pump's TranslateMessage and the
    // layer's filter, as real key presses do.
    PostMessageW(window, WM_KEYDOWN, key, data);
    PostMessageW(window, WM_KEYUP, key, data | static_cast<LPARAM>(0xC0000000));
    Pump();
}

std::wstring TextOf(HWND window)
{
    // The extra element leaves room for the terminating NUL that GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The string is shrunk to the count actually copied, which can be smaller than the length that
    // was first reported.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

namespace {

using ui::NativeWindow;

HWND NativeOf(Control control)
{
    return control.Visit([](const auto& c) { return NativeWindow(c); });
}

// A window's place: a control's in its parent's client area, a form's on
// the screen.
Place PlaceOf(HWND window)
{
    RECT rect{};
    // GetWindowRect always reports screen coordinates.
    GetWindowRect(window, &rect);
    if (const HWND parent = GetParent(window);
        parent != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
        // With a count of 2, the RECT is read as its top-left and bottom-right POINTs.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Runs `measure` on a device context that holds the window's font.
template <class Measure>
auto WithFontOf(HWND window, Measure measure)
{
    const HDC dc = GetDC(window);
    // The DC does not hold the control's font by itself; WM_GETFONT asks the control which font it
    // draws with, so the measurement matches what is shown.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    const auto result = measure(dc);
    // The previous object is selected back before the DC is released, so the window's DC is
    // returned in the state it was handed out.
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return result;
}

// Files by UTF-8 name, as the layer names them.
std::filesystem::path PathOf(const std::string& name) { return std::filesystem::path(ui::Wide(name)); }

struct VirtualKey {
    UINT key;
    bool extended;
};

VirtualKey VirtualKeyOf(Key key)
{
    switch (key) {
    case Key::Enter:
        return {VK_RETURN, false};
    case Key::KeypadEnter:
        // Both Enters share VK_RETURN; only the extended flag marks the keypad one.
        return {VK_RETURN, true};
    case Key::Space:
        return {VK_SPACE, false};
    case Key::Escape:
        return {VK_ESCAPE, false};
    case Key::Tab:
        return {VK_TAB, false};
    }
    // Reached only for a value outside the enum's named keys.
    return {0, false};
}

void TabToWindow(HWND control)
{
    // Eight presses are enough to go once round the seven tab stops that the suite's tab order
    // test walks.
    for (int i = 0; i < 8 && GetFocus() != control; ++i) {
        PressKey(VK_TAB);
    }
    ASSERT_EQ(GetFocus(), control);
}

class Win32WindowDriver final : public AnsweringDriver<ui::testing::ModalAnswers> {
public:
    ~Win32WindowDriver() override
    {
        // Set only after SetUserDecimalComma ran; the user's setting persists past the process, so
        // it must be written back.
        if (savedSeparator_) {
            SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, savedSeparator_->c_str());
            SetThreadLocale(savedThreadLocale_);
            // Sets the application's separator back to '.' as well, since the tests read it
            // through DecimalSeparator.
            SetDecimalSeparator('.');
        }
    }

    std::string WhyNoWindows() const override
    {
        // Under wine without DISPLAY no window can be created, so the tests are skipped with this
        // reason instead of failing.
        if (RunningUnderWine() && std::getenv("DISPLAY") == nullptr) {
            return "wine makes no window without an X display";
        }
        return {};
    }

    void Show(ui::TForm& form) override
    {
        form.Show();
        // Runs the messages that showing the form posted before the test looks at the form.
        Pump();
    }

    bool Visible(const ui::TForm& form) const override { return IsWindowVisible(NativeWindow(form)) != 0; }

    void Activate(const ui::TForm& form) override
    {
        SetActiveWindow(NativeWindow(form));
        Pump();
    }

    // Names are joined with a backslash, the separator the title rows and the extension rule treat
    // as a folder break.
    std::string InFolder(const std::string& name) const override { return folder.path() + "\\" + name; }

    void WriteFile(const std::string& name, const std::string& bytes) const override
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& name) const override
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        if (!in) {
            return "<cannot read " + name + ">";
        }
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const override { return std::filesystem::exists(PathOf(name)); }

    std::string ProgramFileName() const override
    {
        wchar_t program[256] = {};
        GetModuleFileNameW(nullptr, program, 256);
        return ui::Utf8(program);
    }

    // The name stays UTF-8 here; converting it for the dialog is left to the answers object.
    void ChooseFile(const std::string& name) override { answers.ChooseFile(name); }

    // Modal for the owner, which the layer gives as its form.
    std::vector<FileDialogShown> FileDialogs() const override
    {
        std::vector<FileDialogShown> dialogs;
        for (const auto& seen : answers.fileDialogs) {
            dialogs.push_back({
                .save = seen.kind == ui::FileDialogKind::Save,
                .filter = ui::Utf8(seen.filter.c_str()),  // the first entry's shown part, up to its NUL
                .modal = seen.owner != nullptr,
                .asksOverwrite = (seen.flags & OFN_OVERWRITEPROMPT) != 0,
                .addsExtension = seen.defaultExtension,
                .startName = ui::Utf8(seen.startName),
            });
        }
        return dialogs;
    }

    std::vector<ErrorBoxSeen> ErrorBoxes() const override
    {
        std::vector<ErrorBoxSeen> boxes;
        for (const auto& box : answers.messageBoxes) {
            boxes.push_back({ui::Utf8(box.text), ui::Utf8(box.caption), box.cursor});
        }
        return boxes;
    }

    void Click(const ui::TButton& button) override
    {
        // BM_CLICK is sent and handled before it returns; Pump then runs whatever the click
        // posted.
        SendMessageW(NativeWindow(button), BM_CLICK, 0, 0);
        Pump();
    }

    void Press(Key key) override
    {
        const VirtualKey pressed = VirtualKeyOf(key);
        PressKey(pressed.key, pressed.extended);
    }

    void PressIn(const ui::TEdit& edit, Key key) override
    {
        const VirtualKey pressed = VirtualKeyOf(key);
        PressKeyOn(NativeWindow(edit), pressed.key, pressed.extended);
    }

    void TabTo(const ui::TButton& button) override { TabToWindow(NativeWindow(button)); }
    void TabTo(const ui::TEdit& edit) override { TabToWindow(NativeWindow(edit)); }
    bool HasFocus(Control control) const override { return GetFocus() == NativeOf(control); }

    // As a paste or a drop inserts: through the box's own replace, which its
    // limit governs and which the layer's line-end filter sees.
    void PasteOver(const ui::TEdit& edit, const std::string& text) override
    {
        const HWND box = NativeWindow(edit);
        // The range 0 to -1 selects all of the text.
        SendMessageW(box, EM_SETSEL, 0, -1);
        // TRUE makes the replacement undoable, as a paste is. The temporary wide string lives
        // until the end of this statement, which is long enough because SendMessageW returns only
        // after the box has copied it.
        SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(ui::Wide(text).c_str()));
    }

    void Type(const ui::TEdit& edit, const std::string& text) override
    {
        // With nothing selected, for example right after PasteOver, the text goes in at the caret.
        SendMessageW(NativeWindow(edit), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(ui::Wide(text).c_str()));
    }

    // What the form answers the box's own colour question (read-only boxes
    // ask as static controls do).
    Rgb TextColor(const ui::TEdit& edit) const override
    {
        const HWND box = NativeWindow(edit);
        // A fresh memory DC starts with the default black text colour, so whatever the parent sets
        // in it is the form's answer.
        const HDC dc = CreateCompatibleDC(nullptr);
        const UINT question =
            (GetWindowLongPtrW(box, GWL_STYLE) & ES_READONLY) != 0 ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        // The parent's reply is ignored; the colour is read from the DC the handler set it in.
        SendMessageW(GetParent(box), question, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
        const COLORREF color = GetTextColor(dc);
        DeleteDC(dc);
        // COLORREF stores blue in its high byte, so RgbOf reorders it into 0xRRGGBB.
        return RgbOf(color);
    }

    // Wine's edit box takes seconds to insert a line of this length, so it
    // is no longer.
    std::size_t LongTextLength() const override { return 40'960; }

    // As the regional settings set it.
    std::string SetUserDecimalComma() override
    {
        if (!savedSeparator_) {
            // Eight chars is more than the few characters a decimal separator setting holds,
            // including its NUL.
            char saved[8] = {};
            GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, sizeof saved);
            // Saved only on the first call, so a second call does not save ',' as the value to
            // restore.
            savedSeparator_ = saved;
            savedThreadLocale_ = GetThreadLocale();
        }
        // A failed write is recorded with EXPECT but still reported as success, so the notice test
        // goes on and then fails on its own check.
        EXPECT_NE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ","), 0) << "the separator was not set";
        return {};
    }

    // TaskbarCreated has no fixed message ID; it is registered by name below.
    std::vector<std::string> SettingsNotices() const override { return {"WM_SETTINGCHANGE", "TaskbarCreated"}; }

    // To the form, as the system broadcasts it, with the thread's locale
    // first left on a language whose separator is '.': the user's, not the
    // thread's, is the one to read.
    void SendSettingsNotice(const ui::TForm& form, const std::string& notice) override
    {
        // Japanese uses '.' as its separator, so code that read the thread's locale would get '.',
        // and the test's check for ',' would fail.
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT));
        // RegisterWindowMessageW returns the same ID for the same name to every caller, so the
        // form receives the ID it registered for.
        const UINT message = notice == "TaskbarCreated" ? RegisterWindowMessageW(L"TaskbarCreated") : WM_SETTINGCHANGE;
        // The "intl" parameter is what WM_SETTINGCHANGE carries when the regional settings change.
        // SendMessageW returns only after the form has handled the notice.
        SendMessageW(NativeWindow(form), message, 0, reinterpret_cast<LPARAM>(L"intl"));
    }

    // The qualifier reaches the free TextOf and PlaceOf, which these members' own names would
    // otherwise hide.
    std::string Caption(const ui::TForm& form) const override { return ui::Utf8(test::TextOf(NativeWindow(form))); }
    Place OuterPlace(const ui::TForm& form) const override { return test::PlaceOf(NativeWindow(form)); }
    Place PlaceOf(Control control) const override { return test::PlaceOf(NativeOf(control)); }
    std::string TextOf(Control control) const override { return ui::Utf8(test::TextOf(NativeOf(control))); }

    int TextWidth(Control control) const override
    {
        const HWND window = NativeOf(control);
        const std::wstring text = test::TextOf(window);
        return WithFontOf(window, [&text](HDC dc) {
            SIZE size{};
            // Measures in the control's own font; the height the call also reports is not used
            // here.
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            return static_cast<int>(size.cx);
        });
    }

    int LineHeight(Control control) const override
    {
        return WithFontOf(NativeOf(control), [](HDC dc) {
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            // tmHeight is the font's full line height, the value the layout scales with.
            return static_cast<int>(metrics.tmHeight);
        });
    }

    bool ReadOnly(const ui::TEdit& edit) const override
    {
        return (GetWindowLongPtrW(NativeWindow(edit), GWL_STYLE) & ES_READONLY) != 0;
    }

    void Resize(ui::TForm& form, int width, int height) override
    {
        // SWP_NOMOVE and SWP_NOZORDER make the zero x and y and the null insert-after be ignored.
        SetWindowPos(NativeWindow(form), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
    }

    TempDir folder;

private:
    // The user's separator and the thread's locale before SetUserDecimalComma, where it ran.
    std::optional<std::string> savedSeparator_;
    LCID savedThreadLocale_ = 0;
};

}  // namespace

Rgb RgbOf(COLORREF color)
{
    // For example, red in COLORREF form 0x000000FF gives R=0xFF, G=0, B=0, which is 0xFF0000.
    return (static_cast<Rgb>(GetRValue(color)) << 16) | (static_cast<Rgb>(GetGValue(color)) << 8) | GetBValue(color);
}

std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<Win32WindowDriver>(); }

std::vector<TitleRow> SystemTitleRows()
{
    // The backslash rows: a UNC share, mixed '\\' and '/' separators, and names with dots in their
    // folder.
    return {
        {"C:\\Program Files\\CSVtoTav\\CSVtoTav.exe", "Csvtotav"},
        {"Z:\\work/build-win/app/window/CSVtoTav.exe", "Csvtotav"},
        {"C:\\a.b\\prog.v1.2.exe", "prog"},
        {"\\\\server\\share\\csvtotav.exe", "csvtotav"},
        {"C:\\x\\.hidden", ""},
        {"C:\\x\\\xC3\x84PFEL\xC3\x84.exe", "\xC3\x84pfel\xC3\xA4"},  // ÄPFELÄ: first kept, rest lowered
        // Only the first 255 characters of the full name count.
        {"C:\\" + std::string(248, 'd') + "\\ABCDEFGH.exe", "Abc"},
    };
}

// The static_cast is valid only for a driver that MakeWindowDriver made, which is always a
// Win32WindowDriver on this backend.
ui::testing::ModalAnswers& AnswersOf(WindowDriver& driver) { return static_cast<Win32WindowDriver&>(driver).answers; }

}  // namespace csvtotav::test
