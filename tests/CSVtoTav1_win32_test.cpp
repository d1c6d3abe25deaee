// The main window on its Win32 backend, driven in-process: the real TForm1
// and its controls, keys through the layer's message loop, the dialogs and
// error boxes answered through the modal seam, and once the system's own.

#include "CSVtoTav1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

#include <commdlg.h>

#include "application.h"
#include "file_system.h"
#include "number_text.h"
#include "test_files.h"
#include "win32/native.h"
#include "win32/text_conversion.h"
#include "win32_answers.h"

namespace {

namespace ui = csvtotav::ui;
using ui::NativeWindow;
using ui::testing::ModalAnswers;

const std::string kMissing = "Missing file name";
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Runs what the message loop would run for every message queued.
void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!ui::PreTranslateLayerMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// A key pressed and released on the control with the focus, through the
// message loop, as the keyboard gives it.
void PressKey(UINT key)
{
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    Pump();
}

struct Rect {
    int left, top, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r)
    {
        return out << r.width << "x" << r.height << "+" << r.left << "+" << r.top;
    }
};

// A control's place in its form's client area.
Rect PlaceOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A literal with the NULs inside it.
template <std::size_t N>
std::wstring Whole(const wchar_t (&text)[N])
{
    return std::wstring(text, N - 1);
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

SIZE TextExtent(HWND control, const std::wstring& text)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size;
}

// The colour an edit box draws its text in: what the form answers the
// box's own colour question (read-only boxes ask as static controls do).
COLORREF TextColor(const ui::TEdit& edit)
{
    const HWND box = NativeWindow(edit);
    const HDC dc = CreateCompatibleDC(nullptr);
    const UINT question = (StyleOf(box) & ES_READONLY) != 0 ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    SendMessageW(GetParent(box), question, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
    const COLORREF color = GetTextColor(dc);
    DeleteDC(dc);
    return color;
}

// Files by UTF-8 name, as the layer names them.
std::filesystem::path PathOf(const std::string& name) { return std::filesystem::path(ui::Wide(name)); }

void WriteFile(const std::string& name, const std::string& bytes)
{
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& name)
{
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) {
        return "<cannot read " + name + ">";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WindowsCanBeMade() { return !csvtotav::test::RunningUnderWine() || std::getenv("DISPLAY") != nullptr; }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!WindowsCanBeMade()) {
            GTEST_SKIP() << "wine makes no window without an X display";
        }
        csvtotav::SetDecimalSeparator('.');
        form.emplace();
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        EXPECT_EQ(answers.unexpected, 0);
        EXPECT_EQ(answers.pending(), 0) << "a queued answer found no dialog";
    }

    std::string InFolder(const std::string& name) const { return folder.path() + "\\" + name; }

    // A click, as the mouse gives it.
    void Click(const ui::TButton& button)
    {
        SendMessageW(NativeWindow(button), BM_CLICK, 0, 0);
        Pump();
    }
    void ChooseInput(const std::string& name)
    {
        answers.ChooseFile(name);
        Click(form->Button1);
    }
    void ChooseOutput(const std::string& name)
    {
        answers.ChooseFile(name);
        Click(form->Button2);
    }
    void Create() { Click(form->Button3); }

    int LineHeight() const
    {
        TEXTMETRICW metrics{};
        const HWND window = NativeWindow(*form);
        const HDC dc = GetDC(window);
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(NativeWindow(form->Edit1), WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
        return metrics.tmHeight;
    }

    csvtotav::test::TempDir folder;
    ModalAnswers answers;
    std::optional<TForm1> form;
};

// ---- Layout ----

TEST_F(WindowTest, WindowHasItsCaptionPlaceAndOuterSize)
{
    const HWND window = NativeWindow(*form);
    EXPECT_EQ(TextOf(window), L"CSV to Tav by Olv");
    RECT outer{};
    GetWindowRect(window, &outer);
    const int line = LineHeight();
    const auto scaled = [line](int length) { return (2 * length * line + 13) / 26; };
    EXPECT_EQ((Rect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}),
              (Rect{192, 107, scaled(379), scaled(152)}));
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

TEST_F(WindowTest, FontIsEightPointSansSerifInLinesOfThirteen)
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

TEST_F(WindowTest, ControlsHaveTheirPlacesTextsAndFlags)
{
    if (LineHeight() != 13) {
        GTEST_SKIP() << "the layout is scaled for this font's line height";
    }
    struct EditRow {
        const ui::TEdit& edit;
        Rect place;
        const wchar_t* text;
        bool readOnly;
    };
    const EditRow edits[] = {
        {form->Edit1, {80, 14, 241, 21}, L"", true},
        {form->Edit2, {80, 38, 241, 21}, L"", true},
        {form->Edit3, {80, 62, 41, 21}, L"10", false},
        {form->Edit4, {224, 62, 41, 21}, L"72", false},
    };
    for (const EditRow& row : edits) {
        const HWND box = NativeWindow(row.edit);
        SCOPED_TRACE(PlaceOf(box));
        EXPECT_EQ(PlaceOf(box), row.place);
        EXPECT_EQ(TextOf(box), row.text);
        EXPECT_EQ((StyleOf(box) & ES_READONLY) != 0, row.readOnly);
        EXPECT_NE(StyleOf(box) & WS_TABSTOP, 0) << "read-only boxes take the focus too";
        EXPECT_NE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "a border";
        EXPECT_GE(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "no limit";
    }
    struct ButtonRow {
        const ui::TButton& button;
        Rect place;
        const wchar_t* caption;
    };
    const ButtonRow buttons[] = {
        {form->Button1, {328, 16, 33, 17}, L"..."},
        {form->Button2, {328, 40, 33, 17}, L"..."},
        {form->Button3, {120, 96, 129, 25}, L"Create Tav script file"},
    };
    for (const ButtonRow& row : buttons) {
        const HWND button = NativeWindow(row.button);
        SCOPED_TRACE(PlaceOf(button));
        EXPECT_EQ(PlaceOf(button), row.place);
        EXPECT_EQ(TextOf(button), row.caption);
        EXPECT_EQ(StyleOf(button) & BS_TYPEMASK, BS_PUSHBUTTON) << "no default button";
        EXPECT_GE(PlaceOf(button).width, TextExtent(button, row.caption).cx) << "the caption fits";
    }
    // A label sizes itself to its caption, which must end before the control
    // to its right begins.
    struct LabelRow {
        const ui::TLabel& label;
        int left, top;
        const wchar_t* caption;
        int nextControlLeft;
    };
    const LabelRow labels[] = {
        {form->Label1, 8, 18, L"Input CSV File", 80},
        {form->Label2, 8, 42, L"Output script", 80},
        {form->Label3, 8, 66, L"Box size", 80},
        {form->Label4, 144, 66, L"Tav color code", 224},
    };
    for (const LabelRow& row : labels) {
        const HWND label = NativeWindow(row.label);
        const Rect place = PlaceOf(label);
        SCOPED_TRACE(place);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        EXPECT_EQ(place.height, 13);
        EXPECT_EQ(TextOf(label), row.caption);
        EXPECT_NE(StyleOf(label) & SS_NOPREFIX, 0) << "no accelerator";
        EXPECT_GE(place.width, TextExtent(label, row.caption).cx);
        EXPECT_LT(place.left + place.width, row.nextControlLeft);
    }
}

TEST_F(WindowTest, TabOrderStartsInEdit1)
{
    const HWND window = NativeWindow(*form);
    EXPECT_EQ(GetFocus(), NativeWindow(form->Edit1));
    const HWND expected[] = {
        NativeWindow(form->Edit1),   NativeWindow(form->Button1), NativeWindow(form->Edit2),
        NativeWindow(form->Button2), NativeWindow(form->Button3), NativeWindow(form->Edit3),
        NativeWindow(form->Edit4),   NativeWindow(form->Edit1),
    };
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        EXPECT_EQ(GetNextDlgTabItem(window, expected[i - 1], FALSE), expected[i]) << "step " << i;
    }
    // Tab itself, through the message loop.
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), NativeWindow(form->Button1));
}

TEST_F(WindowTest, ResizingMovesNoControl)
{
    const HWND controls[] = {NativeWindow(form->Label1), NativeWindow(form->Edit1), NativeWindow(form->Button1),
                             NativeWindow(form->Button3), NativeWindow(form->Edit4)};
    std::vector<Rect> before;
    for (const HWND control : controls) {
        before.push_back(PlaceOf(control));
    }
    for (const SIZE size : {SIZE{800, 600}, SIZE{120, 60}}) {
        SetWindowPos(NativeWindow(*form), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            EXPECT_EQ(PlaceOf(controls[i]), before[i]);
        }
    }
}

TEST_F(WindowTest, EnterPressesTheFocusedButtonAndNothingElse)
{
    // In an edit box, Enter and Esc press nothing.
    for (const ui::TEdit* edit : {&form->Edit1, &form->Edit3, &form->Edit4}) {
        SetFocus(NativeWindow(*edit));
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
    }
    EXPECT_EQ(form->Edit1.Text(), "") << "the create command ran";
    EXPECT_EQ(form->Edit3.Text(), "10");

    // Tab to the create button: it looks like the default button while it
    // has the focus, and Enter presses it, as Space does.
    SetFocus(NativeWindow(form->Button2));
    PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), NativeWindow(form->Button3));
    EXPECT_EQ(StyleOf(NativeWindow(form->Button3)) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(StyleOf(NativeWindow(form->Button2)) & BS_TYPEMASK, BS_PUSHBUTTON);
    PressKey(VK_RETURN);
    EXPECT_EQ(form->Edit1.Text(), kMissing);
    EXPECT_EQ(form->Edit2.Text(), kMissing);
    form->Edit1.SetText("");
    PressKey(VK_SPACE);
    EXPECT_EQ(form->Edit1.Text(), kMissing);
    PressKey(VK_TAB);
    EXPECT_EQ(StyleOf(NativeWindow(form->Button3)) & BS_TYPEMASK, BS_PUSHBUTTON) << "the look goes with the focus";
}

// ---- File choosers ----

TEST_F(WindowTest, OpenDialogOffersCsvFilesAndTakesAnyName)
{
    const std::string name = InFolder("does-not-exist.csv");
    ChooseInput(name);
    ASSERT_EQ(answers.fileDialogs.size(), 1u);
    const auto& seen = answers.fileDialogs[0];
    EXPECT_EQ(seen.kind, ui::FileDialogKind::Open);
    EXPECT_EQ(seen.owner, NativeWindow(*form)) << "modal for the window";
    EXPECT_EQ(seen.filter, Whole(L"CSV files (*.csv)\0*.CSV\0\0"));
    EXPECT_EQ(seen.filterIndex, 1u);
    EXPECT_EQ(seen.startName, L"");
    EXPECT_EQ(seen.bufferSize, 260u) << "names of at most 259 characters";
    EXPECT_FALSE(seen.title);
    EXPECT_FALSE(seen.initialFolder);
    EXPECT_FALSE(seen.defaultExtension);
    EXPECT_NE(seen.flags & OFN_HIDEREADONLY, 0u);
    EXPECT_NE(seen.flags & OFN_ENABLESIZING, 0u);
    for (const DWORD check : {OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, OFN_OVERWRITEPROMPT, OFN_CREATEPROMPT,
                              OFN_ALLOWMULTISELECT, OFN_NOVALIDATE}) {
        EXPECT_EQ(seen.flags & check, 0u) << std::hex << check;
    }
    EXPECT_EQ(form->OpenDialog1.FileName, name);
    EXPECT_EQ(form->Edit1.Text(), name);
}

TEST_F(WindowTest, CancelKeepsTheNameHeldBefore)
{
    answers.CancelFileDialog();
    Click(form->Button1);
    EXPECT_EQ(form->OpenDialog1.FileName, "");
    EXPECT_EQ(form->Edit1.Text(), "");

    const std::string name = InFolder("points.csv");
    ChooseInput(name);
    answers.CancelFileDialog();
    Click(form->Button1);
    ASSERT_EQ(answers.fileDialogs.size(), 3u);
    EXPECT_EQ(answers.fileDialogs[2].startName, ui::Wide(name)) << "the dialog starts with the name";
    EXPECT_EQ(form->Edit1.Text(), name);
}

TEST_F(WindowTest, CancelWithNoNameEmptiesAMarkedBoxAndKeepsItRed)
{
    Create();
    ASSERT_EQ(form->Edit1.Text(), kMissing);
    answers.CancelFileDialog();
    Click(form->Button1);
    EXPECT_EQ(form->Edit1.Text(), "");
    EXPECT_EQ(TextColor(form->Edit1), kRed);

    answers.CancelFileDialog();
    Click(form->Button2);
    EXPECT_EQ(form->SaveDialog1.FileName, "");
    EXPECT_EQ(form->Edit2.Text(), "");
    EXPECT_EQ(TextColor(form->Edit2), kRed);
}

TEST_F(WindowTest, SaveDialogOffersScrFilesAndAsksNothingOverAnExistingFile)
{
    const std::string existing = InFolder("old.scr");
    WriteFile(existing, "old");
    ChooseOutput(existing);
    ASSERT_EQ(answers.fileDialogs.size(), 1u);
    const auto& seen = answers.fileDialogs[0];
    EXPECT_EQ(seen.kind, ui::FileDialogKind::Save);
    EXPECT_EQ(seen.owner, NativeWindow(*form));
    EXPECT_EQ(seen.filter, Whole(L"SCR file (*.scr)\0*.scr\0\0"));
    EXPECT_EQ(seen.filterIndex, 1u);
    EXPECT_EQ(seen.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_NE(seen.flags & OFN_HIDEREADONLY, 0u);
    EXPECT_FALSE(seen.defaultExtension);
    EXPECT_EQ(form->Edit2.Text(), existing);
    EXPECT_EQ(ReadFile(existing), "old") << "choosing writes nothing";
}

TEST_F(WindowTest, SaveChooserHoldsTheNameWithItsExtension)
{
    ChooseOutput(InFolder("out"));
    const std::string held = InFolder("out.scr");
    EXPECT_EQ(form->SaveDialog1.FileName, held);
    EXPECT_EQ(form->Edit2.Text(), held);
    answers.CancelFileDialog();
    Click(form->Button2);
    EXPECT_EQ(answers.fileDialogs[1].startName, ui::Wide(held));
    EXPECT_EQ(form->SaveDialog1.FileName, held) << "a held name passes the rule unchanged";

    // The longest name the dialog exchanges, 259 characters, whole.
    const std::string longest = "C:\\" + std::string(252, 'n') + ".csv";
    ASSERT_EQ(longest.size(), 259u);
    ChooseInput(longest);
    EXPECT_EQ(form->OpenDialog1.FileName, longest);
    answers.CancelFileDialog();
    Click(form->Button1);
    EXPECT_EQ(answers.fileDialogs.back().startName, ui::Wide(longest));
}

TEST(ExtensionRule, FourthCharacterFromTheEndDecides)
{
    struct Row {
        const char* given;
        const char* held;
    };
    const Row rows[] = {
        {"C:\\d\\out.scr", "C:\\d\\out.scr"},
        {"C:\\d\\out", "C:\\d\\out.scr"},
        {"C:\\d\\out.txt", "C:\\d\\out.txt"},
        {"C:\\d\\OUT.SCR", "C:\\d\\OUT.SCR"},
        {"C:\\d\\out.sc", "C:\\d\\out.sc.scr"},
        {"C:\\d\\out.html", "C:\\d\\out.html.scr"},
        {"C:\\d\\out.2", "C:\\d\\out.2.scr"},
        {".", "."},
        {".ab", ".ab"},
        {"a.b", "a.b.scr"},
        // Counted in characters: in bytes the fourth from the end is not ".".
        {"C:\\d\\out.\xC3\xA4\xC3\xB6\xC3\xBC", "C:\\d\\out.\xC3\xA4\xC3\xB6\xC3\xBC"},
        {"C:\\d\\\xC3\xA4\xC3\xB6.x", "C:\\d\\\xC3\xA4\xC3\xB6.x.scr"},
        {"C:\\d\\\xF0\x9F\x98\x80.ab", "C:\\d\\\xF0\x9F\x98\x80.ab.scr"},  // one character of four bytes
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(WithScriptExtension(row.given), row.held);
    }
}

// ---- Title ----

TEST(Title, DerivedFromTheProgramFileName)
{
    struct Row {
        std::string programFileName;
        const char* title;
    };
    const Row rows[] = {
        {"C:\\Program Files\\CSVtoTav\\CSVtoTav.exe", "Csvtotav"},
        {"Z:\\work/build-win/app/CSVtoTav.exe", "Csvtotav"},
        {"C:\\a.b\\prog.v1.2.exe", "prog"},
        {"\\\\server\\share\\csvtotav.exe", "csvtotav"},
        {"C:\\x\\.hidden", ""},
        {"C:\\x\\\xC3\x84PFEL\xC3\x84.exe", "\xC3\x84pfel\xC3\xA4"},  // ÄPFELÄ: first kept, rest lowered
        // Only the first 255 characters of the full name count.
        {"C:\\" + std::string(248, 'd') + "\\ABCDEFGH.exe", "Abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.programFileName);
        EXPECT_EQ(ui::DeriveTitle(row.programFileName), row.title);
    }
}

// ---- Create command ----

struct MissingRow {
    const char* what;
    bool inputChosen;
    bool outputChosen;
};

void PrintTo(const MissingRow& row, std::ostream* out) { *out << row.what; }

class MissingNameTest : public WindowTest, public ::testing::WithParamInterface<MissingRow> {};

TEST_P(MissingNameTest, MarksEachMissingNameInRedAndTouchesNoFile)
{
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    WriteFile(input, "1,2\n");
    if (GetParam().inputChosen) {
        ChooseInput(input);
    }
    if (GetParam().outputChosen) {
        ChooseOutput(output);
    }
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Create();
        EXPECT_EQ(form->Edit1.Text(), GetParam().inputChosen ? input : kMissing);
        EXPECT_EQ(TextColor(form->Edit1), GetParam().inputChosen ? kBlack : kRed);
        EXPECT_EQ(form->Edit2.Text(), GetParam().outputChosen ? output : kMissing);
        EXPECT_EQ(TextColor(form->Edit2), GetParam().outputChosen ? kBlack : kRed);
        EXPECT_EQ(form->OpenDialog1.FileName.empty(), !GetParam().inputChosen) << "the name stays as it was";
        EXPECT_EQ(form->SaveDialog1.FileName.empty(), !GetParam().outputChosen);
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf(output)));
    EXPECT_TRUE(answers.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingNameTest,
                         ::testing::Values(MissingRow{"BothMissing", false, false},
                                           MissingRow{"InputMissing", false, true},
                                           MissingRow{"OutputMissing", true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WindowTest, ColoursAreExactlyRedAndBlackOnBothKindsOfBox)
{
    EXPECT_EQ(form->Edit1.FontColor(), ui::clWindowText);
    EXPECT_EQ(TextColor(form->Edit1), GetSysColor(COLOR_WINDOWTEXT));
    Create();
    EXPECT_EQ(form->Edit1.FontColor(), ui::clRed);
    EXPECT_EQ(TextColor(form->Edit1), kRed);
    ChooseInput(InFolder("points.csv"));
    ChooseOutput(InFolder("out.scr"));
    answers.CloseMessageBox();  // the points file does not exist
    Create();
    EXPECT_EQ(TextColor(form->Edit1), kBlack);
    EXPECT_EQ(TextColor(form->Edit2), kBlack);
    // The same colour on an editable box, which asks another question.
    form->Edit3.SetFontColor(ui::clRed);
    EXPECT_EQ(TextColor(form->Edit3), kRed);
    form->Edit3.SetFontColor(ui::clWindowText);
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

TEST_F(WindowTest, RedBoxStaysRedAfterAChoiceUntilTheNextPress)
{
    const std::string input = InFolder("points.csv");
    WriteFile(input, "1,2\n");
    Create();
    ChooseInput(input);
    EXPECT_EQ(form->Edit1.Text(), input);
    EXPECT_EQ(TextColor(form->Edit1), kRed);
    Create();
    EXPECT_EQ(TextColor(form->Edit1), kBlack);
    EXPECT_EQ(TextColor(form->Edit2), kRed);
    ChooseOutput(InFolder("out.scr"));
    EXPECT_EQ(TextColor(form->Edit2), kRed);
    Create();
    EXPECT_EQ(TextColor(form->Edit2), kBlack);
    EXPECT_TRUE(std::filesystem::exists(PathOf(InFolder("out.scr"))));
}

TEST_F(WindowTest, SuccessfulRunWritesTheScriptAndShowsNothing)
{
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    WriteFile(input, "1,2\r\n\r\nno comma\n3.5,-4\n");
    WriteFile(output, std::string(1000, 'x'));
    ChooseInput(input);
    ChooseOutput(output);
    const std::string expected =
        "ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n"
        "BOX -4.00000,-3.00000 6.00000,7.00000\r\n"
        "BOX -1.50000,-9.00000 8.50000,1.00000\r\n"
        "SELREST\r\nGETSETTINGS\r\nECON\r\n";
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Create();
        EXPECT_EQ(ReadFile(output), expected);
        EXPECT_EQ(form->Edit1.Text(), input);
        EXPECT_EQ(form->Edit2.Text(), output);
        EXPECT_EQ(form->Edit3.Text(), "10");
        EXPECT_EQ(form->Edit4.Text(), "72");
    }
    EXPECT_TRUE(answers.messageBoxes.empty());
    EXPECT_EQ(ReadFile(input), "1,2\r\n\r\nno comma\n3.5,-4\n");
}

TEST_F(WindowTest, FailedRunShowsItsMessageWithAFullStopAndCanBeRepeated)
{
    const std::string input = InFolder("missing.csv");
    ChooseInput(input);
    ChooseOutput(InFolder("out.scr"));
    answers.CloseMessageBox();
    answers.CloseMessageBox();
    Create();
    Create();
    wchar_t program[256] = {};
    GetModuleFileNameW(nullptr, program, 256);
    ASSERT_EQ(answers.messageBoxes.size(), 2u);
    for (const auto& box : answers.messageBoxes) {
        EXPECT_EQ(box.text, L"File not found.");
        EXPECT_EQ(ui::Utf8(box.caption), ui::DeriveTitle(ui::Utf8(program)));
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_APPLMODAL));
        EXPECT_EQ(box.owner, NativeWindow(*form));
    }
    EXPECT_EQ(form->Edit1.Text(), input);
    EXPECT_EQ(form->OpenDialog1.FileName, input);

    WriteFile(input, "1,2\n");
    form->Edit3.SetText("ten");
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 3u);
    EXPECT_EQ(answers.messageBoxes[2].text, L"'ten' is not a valid floating point value.");
}

TEST_F(WindowTest, NonAsciiNamesSurviveTheRoundTrip)
{
    const std::string input = InFolder("Punkte-\xC3\xA4\xC3\x9F-\xD1\x82\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB8.csv");
    const std::string output = InFolder("Ergebnis-\xC3\xB6");
    WriteFile(input, "1,2\n");
    ChooseInput(input);
    ChooseOutput(output);
    EXPECT_EQ(form->Edit2.Text(), output + ".scr");
    Create();
    EXPECT_TRUE(answers.messageBoxes.empty());
    const std::string script = ReadFile(output + ".scr");
    EXPECT_NE(script.find("\r\nBOX -4.00000,-3.00000 6.00000,7.00000\r\n"), std::string::npos) << script;
}

// The run's texts are 8-bit texts in the ANSI code page, in which the
// application that runs the script reads it: the typed texts reach the run
// so, and a text read from the point list is shown as the code page reads
// it. A typed character that the code page cannot hold is refused before
// any file is touched, never replaced ("\u0151" would become "o").
TEST_F(WindowTest, TextsAreInTheAnsiCodePage)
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
        {"10", "a\xCE\xA9", "1,2\n", nullptr, L"'\u03a9' in 'a\u03a9' is not a character of the ANSI code page 1252."},
        {"1\xC5\x91", "a\xCE\xA9", "1,2\n", nullptr,
         L"'\u0151' in '1\u0151' is not a character of the ANSI code page 1252."},
        {"10", "\xF0\x9F\x98\x80", "1,2\n", nullptr,
         L"'\U0001F600' in '\U0001F600' is not a character of the ANSI code page 1252."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.boxSize) + " " + row.colorCode);
        WriteFile(input, row.points);
        WriteFile(output, "old");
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
        const std::string script = ReadFile(output);
        if (row.scriptHolds != nullptr) {
            EXPECT_NE(script.find(row.scriptHolds), std::string::npos) << script;
        } else {
            EXPECT_EQ(script, "old");
        }
        EXPECT_EQ(form->Edit4.Text(), row.colorCode) << "the box keeps what was typed";
    }
}

TEST_F(WindowTest, EditBoxesTakeTextsOfAnyLength)
{
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    WriteFile(input, "");
    ChooseInput(input);
    ChooseOutput(output);
    // Inserted as typing or pasting inserts, which the box's limit governs:
    // beyond the 32,767 characters a box takes by default. (Wine's edit box
    // takes seconds for a line of this length, so it is no longer.)
    std::wstring colour(40960, L'7');
    const HWND box = NativeWindow(form->Edit4);
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(colour.c_str()));
    EXPECT_EQ(form->Edit4.Text().size(), colour.size());
    Create();
    EXPECT_NE(ReadFile(output).find("\r\nCOLOR " + ui::Utf8(colour) + "\r\n"), std::string::npos);
}

// The colour text is the COLOR line's: a line end inserted into the box,
// as a paste or a drop inserts it, would add a line of its own to the
// script. The box drops it, and so does the box size's.
TEST_F(WindowTest, TypedBoxesHoldNoLineEnd)
{
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    WriteFile(input, "1,2\n");
    ChooseInput(input);
    ChooseOutput(output);
    for (ui::TEdit* edit : {&form->Edit3, &form->Edit4}) {
        const HWND box = NativeWindow(*edit);
        SendMessageW(box, EM_SETSEL, 0, -1);
        SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1\r\nERASE ALL\r2\n"));
        EXPECT_EQ(edit->Text(), "1ERASE ALL2");
        SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"z"));
        EXPECT_EQ(edit->Text(), "1ERASE ALL2z");
    }
    form->Edit3.SetText("10");
    Create();
    EXPECT_NE(ReadFile(output).find("\r\nCOLOR 1ERASE ALL2z\r\nBOX "), std::string::npos);
}

// ---- The application's error display, cursor and settings ----

TEST(ErrorDisplay, ShowsEveryFailureThatLeavesAHandler)
{
    if (!WindowsCanBeMade()) {
        GTEST_SKIP() << "wine makes no window without an X display";
    }
    ModalAnswers answers;
    ui::TForm other("Other", {0, 0, 200, 100});
    other.Show();
    struct Row {
        std::function<void()> fail;
        const wchar_t* shown;
    };
    const Row rows[] = {
        {[] { throw std::runtime_error("Disk full"); }, L"Disk full."},
        {[] { throw std::runtime_error("Already ends."); }, L"Already ends."},
        {[] { throw std::runtime_error(""); }, L""},
        {[] { throw 42; }, L"Unexpected failure of an unknown kind."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ui::Utf8(row.shown));
        ui::TButton button(other, "Fail", {0, 0, 50, 20}, "Fail", 0, [&](ui::TObject&) { row.fail(); });
        answers.CloseMessageBox();
        SendMessageW(NativeWindow(button), BM_CLICK, 0, 0);
        Pump();
        ASSERT_FALSE(answers.messageBoxes.empty());
        EXPECT_EQ(answers.messageBoxes.back().text, row.shown);
    }
    EXPECT_EQ(answers.unexpected, 0);
}

// Notes the application's cursor at every call of the file layer.
class CursorSpy final : public csvtotav::FileSystem {
public:
    std::vector<ui::TCursor> seen;

    csvtotav::IoCode OpenForReading(const std::string& name, csvtotav::FileHandle& file) override
    {
        return Note(platform_.OpenForReading(name, file));
    }
    csvtotav::IoCode CreateForWriting(const std::string& name, csvtotav::FileHandle beingRead,
                                      csvtotav::FileHandle& file) override
    {
        return Note(platform_.CreateForWriting(name, beingRead, file));
    }
    csvtotav::IoCode KindOf(csvtotav::FileHandle file, csvtotav::FileKind& kind) override
    {
        return Note(platform_.KindOf(file, kind));
    }
    csvtotav::IoCode Read(csvtotav::FileHandle file, char* buffer, std::size_t size, std::size_t& got) override
    {
        return Note(platform_.Read(file, buffer, size, got));
    }
    csvtotav::IoCode Write(csvtotav::FileHandle file, const char* data, std::size_t size) override
    {
        return Note(platform_.Write(file, data, size));
    }
    csvtotav::IoCode Close(csvtotav::FileHandle file) override { return Note(platform_.Close(file)); }

private:
    csvtotav::IoCode Note(csvtotav::IoCode code)
    {
        seen.push_back(ui::ScreenCursor());
        return code;
    }
    csvtotav::FileSystem& platform_ = csvtotav::PlatformFileSystem();
};

TEST_F(WindowTest, WaitCursorShowsWhileTheRunGoesOn)
{
    const std::string input = InFolder("points.csv");
    ChooseInput(input);
    ChooseOutput(InFolder("out.scr"));
    CursorSpy spy;
    const csvtotav::ScopedFileSystem route(spy);
    WriteFile(input, "1,2\n3,4\n");
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
    Create();
    ASSERT_GE(spy.seen.size(), 4u) << "open, create, read, write and close, at the least";
    EXPECT_EQ(spy.seen, std::vector<ui::TCursor>(spy.seen.size(), ui::TCursor::crHourGlass));
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault) << "the run has ended";

    // A failed run gives the cursor back before its error box shows.
    WriteFile(input, "1,2\nx,4\n");
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    EXPECT_EQ(answers.messageBoxes[0].cursor, ui::TCursor::crDefault);
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
}

TEST_F(WindowTest, ScreenCursorIsTheWaitCursorOverTheWindow)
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

// The user's separator, set as the regional settings set it, and restored.
class UserSeparator {
public:
    UserSeparator()
        : threadLocale_(GetThreadLocale())
    {
        char saved[8] = {};
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, sizeof saved);
        saved_ = saved;
    }
    ~UserSeparator()
    {
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_.c_str());
        SetThreadLocale(threadLocale_);
        csvtotav::SetDecimalSeparator('.');
    }
    bool Set(const char* separator) { return SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator) != 0; }

private:
    LCID threadLocale_;
    std::string saved_;
};

TEST_F(WindowTest, SettingsChangeReadsTheUsersSeparatorAgain)
{
    UserSeparator user;
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    struct Row {
        const char* separator;
        UINT message;
    };
    for (const Row& row : {Row{",", WM_SETTINGCHANGE}, Row{";", taskbarCreated}}) {
        SCOPED_TRACE(row.separator);
        ASSERT_TRUE(user.Set(row.separator));
        // The thread's locale goes back to the user's first.
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT));
        csvtotav::SetDecimalSeparator('?');
        SendMessageW(NativeWindow(*form), row.message, 0, reinterpret_cast<LPARAM>(L"intl"));
        EXPECT_EQ(csvtotav::DecimalSeparator(), row.separator[0]);
    }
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

TEST_F(WindowTest, SystemDialogsTakeTypedNamesAndGiveTheFocusBack)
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
