// The window's behaviour, the same on every backend: its layout and tab
// order, the create command's outcomes, the red names, the file choosers'
// names, the error box's text, the keys that press buttons, the boxes' long
// texts, the user's settings read again and the wait cursor.

#include "window_suite.h"

#include <functional>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"

namespace csvtotav::test {
namespace {

namespace ui = csvtotav::ui;

// ---- Layout ----

// The layout is made for a font whose lines are 13 pixels high, and scales
// with the line height, rounding to nearest.
int Scaled(int length, int lineHeight) { return (2 * length * lineHeight + 13) / 26; }

TEST_F(WindowTest, WindowHasItsCaptionPlaceAndOuterSize)
{
    EXPECT_EQ(driver->Caption(*form), "CSV to Tav by Olv");
    // All sizes scale with Edit1's line height, so one font's metric stands for the whole form.
    const int line = driver->LineHeight(form->Edit1);
    // The place 192,107 is not scaled; only the size is. With a 13 pixel line, Scaled(379, 13) =
    // 9867 / 26 = 379.
    EXPECT_EQ(driver->OuterPlace(*form), (Place{192, 107, Scaled(379, line), Scaled(152, line)}));
}

TEST_F(WindowTest, ControlsHaveTheirPlacesAndTexts)
{
    // The tables below are in pixels for a 13 pixel line, so any other font would fail every row.
    if (driver->LineHeight(form->Edit1) != 13) {
        GTEST_SKIP() << "the layout is scaled for this font's line height";
    }
    struct EditRow {
        const ui::TEdit& edit;
        Place place;
        const char* text;
        bool readOnly;
    };
    const EditRow edits[] = {
        {form->Edit1, {80, 14, 241, 21}, "", true},
        {form->Edit2, {80, 38, 241, 21}, "", true},
        {form->Edit3, {80, 62, 41, 21}, "10", false},
        {form->Edit4, {224, 62, 41, 21}, "72", false},
    };
    for (const EditRow& row : edits) {
        // The place identifies the row in the trace, since the boxes have no caption.
        SCOPED_TRACE(row.place);
        EXPECT_EQ(driver->PlaceOf(row.edit), row.place);
        EXPECT_EQ(driver->TextOf(row.edit), row.text);
        EXPECT_EQ(driver->ReadOnly(row.edit), row.readOnly);
    }
    struct ButtonRow {
        const ui::TButton& button;
        Place place;
        const char* caption;
    };
    const ButtonRow buttons[] = {
        {form->Button1, {328, 16, 33, 17}, "..."},
        {form->Button2, {328, 40, 33, 17}, "..."},
        {form->Button3, {120, 96, 129, 25}, "Create Tav script file"},
    };
    for (const ButtonRow& row : buttons) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(driver->PlaceOf(row.button), row.place);
        EXPECT_EQ(driver->TextOf(row.button), row.caption);
        // A button must be at least as wide as its caption drawn in its own font.
        EXPECT_GE(row.place.width, driver->TextWidth(row.button)) << "the caption fits";
    }
    // A label sizes itself to its caption, which must end before the control
    // to its right begins.
    struct LabelRow {
        const ui::TLabel& label;
        int left, top;
        const char* caption;
        int nextControlLeft;
    };
    const LabelRow labels[] = {
        {form->Label1, 8, 18, "Input CSV File", 80},
        {form->Label2, 8, 42, "Output script", 80},
        {form->Label3, 8, 66, "Box size", 80},
        {form->Label4, 144, 66, "Tav color code", 224},
    };
    for (const LabelRow& row : labels) {
        SCOPED_TRACE(row.caption);
        const Place place = driver->PlaceOf(row.label);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        // 13 is the line height this test runs under, so each label is one line high.
        EXPECT_EQ(place.height, 13);
        EXPECT_EQ(driver->TextOf(row.label), row.caption);
        EXPECT_GE(place.width, driver->TextWidth(row.label));
        // The label's right edge must fall strictly left of the next control's left edge, for
        // example 8 + width < 80 for Label1.
        EXPECT_LT(place.left + place.width, row.nextControlLeft);
    }
}

// Through the real Tab key, round the form and back to the start.
TEST_F(WindowTest, TabOrderStartsInEdit1)
{
    // Activation puts the focus on Edit1, the first tab stop.
    driver->Activate(*form);
    EXPECT_TRUE(driver->HasFocus(form->Edit1));
    const Control expected[] = {form->Button1, form->Edit2, form->Button2, form->Button3,
                                form->Edit3,   form->Edit4, form->Edit1};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        driver->Press(Key::Tab);
        EXPECT_TRUE(driver->HasFocus(expected[i])) << "step " << i + 1;
    }
}

TEST_F(WindowTest, ResizingMovesNoControl)
{
    const Control controls[] = {form->Label1,  form->Edit1,  form->Button1, form->Label2, form->Edit2, form->Button2,
                                form->Button3, form->Label3, form->Edit3,   form->Label4, form->Edit4};
    std::vector<Place> before;
    for (const Control& control : controls) {
        before.push_back(driver->PlaceOf(control));
    }
    // Both a larger and a smaller size are tried; controls keep their places rather than
    // stretching or moving.
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{120, 60}}) {
        driver->Resize(*form, width, height);
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            EXPECT_EQ(driver->PlaceOf(controls[i]), before[i]) << width << "x" << height << ", control " << i;
        }
    }
}

// ---- Keyboard ----

struct KeyRow {
    const char* name;
    Key key;
};

const KeyRow kPressKeys[] = {
    {"Enter", Key::Enter},
    {"keypad Enter", Key::KeypadEnter},
    {"Space", Key::Space},
};

TEST_F(WindowTest, EnterKeypadEnterAndSpacePressTheFocusedButton)
{
    driver->Activate(*form);
    for (const KeyRow& row : kPressKeys) {
        SCOPED_TRACE(row.name);
        // Both names are cleared so that the create command marks both boxes as missing.
        form->Edit1.SetText("");
        form->Edit2.SetText("");
        driver->TabTo(form->Button3);
        driver->Press(row.key);
        EXPECT_EQ(form->Edit1.Text(), kMissing);
        EXPECT_EQ(driver->TextColor(form->Edit1), kRed);
        EXPECT_EQ(form->Edit2.Text(), kMissing);
        EXPECT_EQ(driver->TextColor(form->Edit2), kRed);

        const std::size_t dialogs = driver->FileDialogs().size();
        // The answer is queued before the press, so the dialog that Button1 opens is cancelled
        // instead of being counted as unexpected.
        driver->CancelFileDialog();
        driver->TabTo(form->Button1);
        driver->Press(row.key);
        // One more dialog than before shows that the key pressed Button1.
        EXPECT_EQ(driver->FileDialogs().size(), dialogs + 1) << "the open-file dialog showed";
        driver->Activate(*form);  // as a window manager does when the dialog has gone
        EXPECT_TRUE(driver->HasFocus(form->Button1)) << "the focus came back";
    }
}

// Also right after the create button, drawn as the default button, had the
// focus.
TEST_F(WindowTest, EnterAndEscInABoxPressNothing)
{
    driver->Activate(*form);
    const std::pair<const char*, const ui::TEdit*> boxes[] = {
        {"Edit1", &form->Edit1}, {"Edit2", &form->Edit2}, {"Edit3", &form->Edit3}, {"Edit4", &form->Edit4}};
    for (const auto& [name, box] : boxes) {
        SCOPED_TRACE(name);
        // The default button has the focus first, so each box is tried right after it.
        driver->TabTo(form->Button3);
        driver->TabTo(*box);
        driver->Press(Key::Enter);
        driver->Press(Key::KeypadEnter);
        // Escape must not close the form, which the Visible check confirms.
        driver->Press(Key::Escape);
        EXPECT_EQ(form->Edit1.Text(), "") << "the create command ran";
        EXPECT_EQ(form->Edit2.Text(), "");
        EXPECT_EQ(form->Edit3.Text(), "10");
        EXPECT_TRUE(driver->Visible(*form));
    }
}

// Keys sent straight to a box, as to one of a window that is not active.
TEST_F(WindowTest, EnterSentToABoxPressesNoButton)
{
    // The form is not activated first, so the keys reach the boxes as they would in an inactive
    // window.
    driver->PressIn(form->Edit3, Key::Enter);
    driver->PressIn(form->Edit4, Key::KeypadEnter);
    EXPECT_EQ(form->Edit1.Text(), "") << "the create command ran";
    EXPECT_TRUE(driver->FileDialogs().empty()) << "a chooser opened";
}

// The colour text is the COLOR line's: a line end pasted or dropped into the
// box would add a line of its own to the script. The box drops it, and so
// does the box size's.
TEST_F(WindowTest, TypedBoxesHoldNoLineEnd)
{
    const std::string output = InFolder("out.scr");
    // A fixture helper; judging by the output name used later, it supplies the input with "1,2\n"
    // and chooses out.scr as the output.
    ChooseFiles("1,2\n");
    driver->Activate(*form);
    for (const auto& [name, edit] : {std::pair{"Edit3", &form->Edit3}, std::pair{"Edit4", &form->Edit4}}) {
        SCOPED_TRACE(name);
        driver->PasteOver(*edit, "1\r\nERASE ALL\r2\n");
        // The CR, the CRLF and the LF are all removed, leaving 11 characters.
        EXPECT_EQ(edit->Text(), "1ERASE ALL2");
        driver->Type(*edit, "z");
        EXPECT_EQ(edit->Text(), "1ERASE ALL2z");
    }
    // Edit3 is set back to a number so that the run does not fail on the box size.
    form->Edit3.SetText("10");
    Create();
    EXPECT_NE(driver->ReadFile(output).find("\r\nCOLOR 1ERASE ALL2z\r\nBOX "), std::string::npos);
}

// Each step on a box that holds a long text takes seconds under wine, so
// the run comes first, then each other box once.
TEST_F(WindowTest, BoxesHoldTextsOfAnyLengthAndTheRunGetsThemWhole)
{
    std::string longText;
    // Builds "0 1 2 ...", which ends at the first length that reaches LongTextLength; on Win32
    // that is at least 40,960 characters.
    for (int i = 0; longText.size() < driver->LongTextLength(); ++i) {
        longText += std::to_string(i) + ' ';
    }

    // Pasted into the colour box and typed on, the text reaches the script whole.
    const std::string output = InFolder("out.scr");
    ChooseFiles("1,2\n");
    driver->Activate(*form);
    driver->PasteOver(form->Edit4, longText);
    driver->Type(form->Edit4, "z");
    // EXPECT_TRUE is used instead of EXPECT_EQ so that a failure prints only the size, not a text
    // of many thousand characters.
    EXPECT_TRUE(form->Edit4.Text() == longText + "z") << form->Edit4.Text().size() << " characters";
    Create();
    const std::string script = driver->ReadFile(output);
    EXPECT_NE(script.find("\r\nCOLOR " + longText + "z\r\nBOX "), std::string::npos)
        << "script of " << script.size() << " bytes";

    for (const auto& [name, edit] :
         {std::pair{"Edit1", &form->Edit1}, std::pair{"Edit2", &form->Edit2}, std::pair{"Edit3", &form->Edit3}}) {
        SCOPED_TRACE(name);
        edit->SetText(longText);
        const std::string held = edit->Text();
        // The size is checked on its own first so that a truncation shows up as a readable count.
        EXPECT_EQ(held.size(), longText.size());
        EXPECT_TRUE(held == longText);
    }
}

// ---- File choosers ----

TEST_F(WindowTest, OpenDialogOffersCsvFilesAndTakesAnyName)
{
    const std::string name = InFolder("does-not-exist.csv");
    // A name that does not exist is still accepted, since choosing reads nothing.
    ChooseInput(name);
    ASSERT_EQ(driver->FileDialogs().size(), 1u);
    const FileDialogShown seen = driver->FileDialogs()[0];
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(seen.filter, "CSV files (*.csv)");
    EXPECT_TRUE(seen.modal);
    EXPECT_FALSE(seen.addsExtension);
    EXPECT_EQ(form->OpenDialog1.FileName, name);
    EXPECT_EQ(form->Edit1.Text(), name);
}

TEST_F(WindowTest, SaveDialogOffersScrFilesAndAsksNothingOverAnExistingFile)
{
    const std::string existing = InFolder("old.scr");
    driver->WriteFile(existing, "old");
    ChooseOutput(existing);
    ASSERT_EQ(driver->FileDialogs().size(), 1u);
    const FileDialogShown seen = driver->FileDialogs()[0];
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.filter, "SCR file (*.scr)");
    EXPECT_TRUE(seen.modal);
    // The save dialog must not ask about overwriting, even though the file already exists.
    EXPECT_FALSE(seen.asksOverwrite);
    EXPECT_FALSE(seen.addsExtension);
    EXPECT_EQ(form->Edit2.Text(), existing);
    EXPECT_EQ(driver->ReadFile(existing), "old") << "choosing writes nothing";
}

TEST_F(WindowTest, CancelKeepsTheNameHeldBefore)
{
    // Cancelling before any name was chosen leaves both the dialog's name and the box empty.
    driver->CancelFileDialog();
    driver->Click(form->Button1);
    EXPECT_EQ(form->OpenDialog1.FileName, "");
    EXPECT_EQ(form->Edit1.Text(), "");

    const std::string name = InFolder("points.csv");
    ChooseInput(name);
    driver->CancelFileDialog();
    driver->Click(form->Button1);
    // ChooseInput opened the second dialog, so the third is the one that was cancelled.
    ASSERT_EQ(driver->FileDialogs().size(), 3u);
    EXPECT_EQ(driver->FileDialogs()[2].startName, name) << "the dialog starts with the name";
    EXPECT_EQ(form->Edit1.Text(), name);
}

TEST_F(WindowTest, CancelWithNoNameEmptiesAMarkedBoxAndKeepsItRed)
{
    // With no names chosen, the run marks Edit1 as missing.
    Create();
    ASSERT_EQ(form->Edit1.Text(), kMissing);
    driver->CancelFileDialog();
    driver->Click(form->Button1);
    // The cancel clears the missing marker from the text but does not change the colour.
    EXPECT_EQ(form->Edit1.Text(), "");
    EXPECT_EQ(driver->TextColor(form->Edit1), kRed);

    // The save chooser's own choice: a cancel before any name leaves it empty.
    driver->CancelFileDialog();
    driver->Click(form->Button2);
    EXPECT_EQ(form->SaveDialog1.FileName, "");
    EXPECT_EQ(form->Edit2.Text(), "");
    EXPECT_EQ(driver->TextColor(form->Edit2), kRed);
}

TEST_F(WindowTest, SaveChooserHoldsTheNameWithItsExtension)
{
    // The name is typed without an extension; the held name gains ".scr".
    ChooseOutput(InFolder("out"));
    const std::string held = InFolder("out.scr");
    EXPECT_EQ(form->SaveDialog1.FileName, held);
    EXPECT_EQ(form->Edit2.Text(), held);
    driver->CancelFileDialog();
    driver->Click(form->Button2);
    ASSERT_EQ(driver->FileDialogs().size(), 2u);
    EXPECT_EQ(driver->FileDialogs()[1].startName, held);
    // Handing the held name back to the rule leaves it unchanged, because its fourth character
    // from the end is '.'.
    EXPECT_EQ(form->SaveDialog1.FileName, held) << "a held name passes the rule unchanged";
}

TEST(ExtensionRule, FourthCharacterFromTheEndDecides)
{
    struct Row {
        const char* given;
        const char* held;
    };
    // The rule: when the fourth character from the end is '.', the name is kept; otherwise ".scr"
    // is added. For example, in "out.sc" the fourth from the end is 't', so the result is
    // "out.sc.scr".
    const Row rows[] = {
        {"/d/out.scr", "/d/out.scr"},
        {"/d/out", "/d/out.scr"},
        {"/d/out.txt", "/d/out.txt"},
        {"/d/OUT.SCR", "/d/OUT.SCR"},
        {"/d/out.sc", "/d/out.sc.scr"},
        {"/d/out.html", "/d/out.html.scr"},
        {"/d/out.2", "/d/out.2.scr"},
        {"C:\\d\\out.scr", "C:\\d\\out.scr"},
        {"C:\\d\\out", "C:\\d\\out.scr"},
        {"C:\\d\\out.txt", "C:\\d\\out.txt"},
        {"C:\\d\\OUT.SCR", "C:\\d\\OUT.SCR"},
        {"C:\\d\\out.sc", "C:\\d\\out.sc.scr"},
        {"C:\\d\\out.html", "C:\\d\\out.html.scr"},
        {"C:\\d\\out.2", "C:\\d\\out.2.scr"},
        // Shorter than four characters: the first one decides.
        {".", "."},
        {".ab", ".ab"},
        {"a.b", "a.b.scr"},
        {"abcd", "abcd.scr"},
        {".abc", ".abc"},
        // Counted in characters: in bytes the fourth from the end is not ".".
        {"/d/out.\xC3\xA4\xC3\xB6\xC3\xBC", "/d/out.\xC3\xA4\xC3\xB6\xC3\xBC"},
        {"/d/\xC3\xA4\xC3\xB6.x", "/d/\xC3\xA4\xC3\xB6.x.scr"},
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

// Rows that hold on every system, where '/' separates folders, and the
// backend's system's own.
TEST(Title, DerivedFromTheProgramFileName)
{
    // The long row: 1 + 250 + 1 = 252 characters come before the file name, so the first 255 end
    // after "ABC".
    std::vector<TitleRow> rows = {
        {"/usr/bin/CSVtoTav", "Csvtotav"},
        {"/opt/CSVtoTav.exe", "Csvtotav"},
        {"/a.b/prog.v1.2", "prog"},
        {"/x/csvtotav", "csvtotav"},
        {"/x/.hidden", ""},
        {"CSVtoTav", "Csvtotav"},
        {"/x/\xC3\x84PFEL\xC3\x84", "\xC3\x84pfel\xC3\xA4"},  // ÄPFELÄ: first kept, rest lowered
        // Only the first 255 characters of the full name count.
        {"/" + std::string(250, 'd') + "/ABCDEFGH", "Abc"},
    };
    // The range-for keeps the returned vector alive for the whole loop, so its rows can be moved
    // out.
    for (TitleRow& row : SystemTitleRows()) {
        rows.push_back(std::move(row));
    }
    for (const TitleRow& row : rows) {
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

// gtest uses this to print the parameter in failure messages.
void PrintTo(const MissingRow& row, std::ostream* out) { *out << row.what; }

class MissingNameTest : public WindowTest, public ::testing::WithParamInterface<MissingRow> {};

TEST_P(MissingNameTest, MarksEachMissingNameInRedAndTouchesNoFile)
{
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    // The input exists, so only the missing names can stop the run.
    driver->WriteFile(input, "1,2\n");
    if (GetParam().inputChosen) {
        ChooseInput(input);
    }
    if (GetParam().outputChosen) {
        ChooseOutput(output);
    }
    // A second press while a name is still missing marks it again the same way.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Create();
        EXPECT_EQ(form->Edit1.Text(), GetParam().inputChosen ? input : kMissing);
        EXPECT_EQ(driver->TextColor(form->Edit1), GetParam().inputChosen ? kBlack : kRed);
        EXPECT_EQ(form->Edit2.Text(), GetParam().outputChosen ? output : kMissing);
        EXPECT_EQ(driver->TextColor(form->Edit2), GetParam().outputChosen ? kBlack : kRed);
        // Marking writes only the box's text; the dialog's own name stays as it was.
        EXPECT_EQ(form->OpenDialog1.FileName.empty(), !GetParam().inputChosen) << "the name stays as it was";
        EXPECT_EQ(form->SaveDialog1.FileName.empty(), !GetParam().outputChosen);
    }
    // The output is never created, and no error box is shown, when a name is missing.
    EXPECT_FALSE(driver->Exists(output));
    EXPECT_TRUE(driver->ErrorBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingNameTest,
                         ::testing::Values(MissingRow{"BothMissing", false, false},
                                           MissingRow{"InputMissing", false, true},
                                           MissingRow{"OutputMissing", true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WindowTest, ColoursAreExactlyRedAndBlack)
{
    // Before any run the font has the window text colour, not black.
    EXPECT_EQ(form->Edit1.FontColor(), ui::clWindowText);
    Create();
    EXPECT_EQ(form->Edit1.FontColor(), ui::clRed);
    EXPECT_EQ(driver->TextColor(form->Edit1), kRed);
    ChooseInput(InFolder("points.csv"));
    ChooseOutput(InFolder("out.scr"));
    // The answer is queued for the error box of the run below.
    driver->CloseMessageBox();  // the points file does not exist
    Create();
    // Even a run that fails on reading sets both names back to black.
    EXPECT_EQ(form->Edit1.FontColor(), ui::clBlack);
    EXPECT_EQ(form->Edit2.FontColor(), ui::clBlack);
    EXPECT_EQ(driver->TextColor(form->Edit1), kBlack);
    EXPECT_EQ(driver->TextColor(form->Edit2), kBlack);
    // The same colour on an editable box, which may take it another way.
    form->Edit3.SetFontColor(ui::clRed);
    EXPECT_EQ(driver->TextColor(form->Edit3), kRed);
    form->Edit3.SetFontColor(ui::clWindowText);
}

TEST_F(WindowTest, RedBoxStaysRedAfterAChoiceUntilTheNextPress)
{
    const std::string input = InFolder("points.csv");
    driver->WriteFile(input, "1,2\n");
    Create();
    ChooseInput(input);
    EXPECT_EQ(form->Edit1.Text(), input);
    // Choosing a name does not clear the red; only the next run does.
    EXPECT_EQ(driver->TextColor(form->Edit1), kRed);
    Create();  // the output name is still missing
    EXPECT_EQ(driver->TextColor(form->Edit1), kBlack);
    EXPECT_EQ(driver->TextColor(form->Edit2), kRed);
    ChooseOutput(InFolder("out.scr"));
    EXPECT_EQ(driver->TextColor(form->Edit2), kRed);
    Create();
    EXPECT_EQ(driver->TextColor(form->Edit2), kBlack);
    EXPECT_TRUE(driver->Exists(InFolder("out.scr")));
}

TEST_F(WindowTest, SuccessfulRunWritesTheScriptAndShowsNothing)
{
    const std::string input = InFolder("points.csv");
    const std::string output = InFolder("out.scr");
    driver->WriteFile(input, "1,2\r\n\r\nno comma\n3.5,-4\n");
    // 1000 bytes are written first to show that the run replaces the whole file rather than
    // writing over its start.
    driver->WriteFile(output, std::string(1000, 'x'));
    ChooseInput(input);
    ChooseOutput(output);
    // Box size 10 gives a half-side of 5: point (1,2) becomes -4,-3 to 6,7, and point (3.5,-4)
    // becomes -1.5,-9 to 8.5,1. The empty line and the line with no comma give no box.
    const std::string expected =
        "ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n"
        "BOX -4.00000,-3.00000 6.00000,7.00000\r\n"
        "BOX -1.50000,-9.00000 8.50000,1.00000\r\n"
        "SELREST\r\nGETSETTINGS\r\nECON\r\n";
    // Running the command twice gives the same script and leaves the boxes as they were.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Create();
        EXPECT_EQ(driver->ReadFile(output), expected);
        EXPECT_EQ(form->Edit1.Text(), input);
        EXPECT_EQ(form->Edit2.Text(), output);
        EXPECT_EQ(form->Edit3.Text(), "10");
        EXPECT_EQ(form->Edit4.Text(), "72");
    }
    EXPECT_TRUE(driver->ErrorBoxes().empty());
    // The input file is left byte for byte unchanged.
    EXPECT_EQ(driver->ReadFile(input), "1,2\r\n\r\nno comma\n3.5,-4\n");
}

TEST_F(WindowTest, FailedRunShowsItsMessageWithAFullStopAndCanBeRepeated)
{
    const std::string input = InFolder("missing.csv");
    ChooseInput(input);
    ChooseOutput(InFolder("out.scr"));
    driver->CloseMessageBox();
    // Two answers are queued, one for each failing run below.
    driver->CloseMessageBox();
    Create();
    Create();
    ASSERT_EQ(driver->ErrorBoxes().size(), 2u);
    for (const ErrorBoxSeen& box : driver->ErrorBoxes()) {
        EXPECT_EQ(box.text, "File not found.");
        // The caption follows the program's file name through DeriveTitle.
        EXPECT_EQ(box.caption, ui::DeriveTitle(driver->ProgramFileName()));
    }
    EXPECT_EQ(form->Edit1.Text(), input);
    EXPECT_EQ(form->OpenDialog1.FileName, input);

    // A box size that is not a number fails the run with the number's message.
    driver->WriteFile(input, "1,2\n");
    form->Edit3.SetText("ten");
    driver->CloseMessageBox();
    Create();
    ASSERT_EQ(driver->ErrorBoxes().size(), 3u);
    // The box size is checked only after the input exists, so this third box shows the number's
    // error.
    EXPECT_EQ(driver->ErrorBoxes()[2].text, "'ten' is not a valid floating point value.");
}

TEST_F(WindowTest, NonAsciiNamesSurviveTheRoundTrip)
{
    const std::string input = InFolder("Punkte-\xC3\xA4\xC3\x9F-\xD1\x82\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB8.csv");
    const std::string output = InFolder("Ergebnis-\xC3\xB6");
    driver->WriteFile(input, "1,2\n");
    ChooseInput(input);
    ChooseOutput(output);
    // The save chooser adds ".scr" to a non-ASCII name just as it does to an ASCII one.
    EXPECT_EQ(form->Edit2.Text(), output + ".scr");
    Create();
    EXPECT_TRUE(driver->ErrorBoxes().empty());
    const std::string script = driver->ReadFile(output + ".scr");
    // The script is printed on failure so that a garbled name or content can be seen.
    EXPECT_NE(script.find("\r\nBOX -4.00000,-3.00000 6.00000,7.00000\r\n"), std::string::npos) << script;
}

// ---- The application's error display ----

TEST(ErrorDisplay, ShowsEveryFailureThatLeavesAHandler)
{
    const std::unique_ptr<WindowDriver> driver = MakeWindowDriver();
    if (const std::string why = driver->WhyNoWindows(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // A second form of the test's own, so that the error handler is tried apart from the main
    // window.
    ui::TForm other("Other", {0, 0, 200, 100});
    struct Row {
        std::function<void()> fail;
        const char* shown;
    };
    const Row rows[] = {
        {[] { throw std::runtime_error("Disk full"); }, "Disk full."},
        {[] { throw std::runtime_error("Already ends."); }, "Already ends."},
        {[] { throw std::runtime_error(""); }, ""},
        {[] { throw 42; }, "Unexpected failure of an unknown kind."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        // The callback captures the row by reference; the rows outlive each button.
        ui::TButton button(other, "Fail", {0, 0, 50, 20}, "Fail", 0, [&row](ui::TObject&) { row.fail(); });
        other.Show();  // after the button, which Qt would leave hidden
        // Each row's box is answered, so Unexpected stays 0 only if exactly one box appears per
        // click.
        driver->CloseMessageBox();
        driver->Click(button);
        ASSERT_FALSE(driver->ErrorBoxes().empty());
        EXPECT_EQ(driver->ErrorBoxes().back().text, row.shown);
    }
    EXPECT_EQ(driver->Unexpected(), 0);
}

// ---- The user's settings ----

// Each notice of a change of the user's settings reads the decimal
// separator again.
TEST_F(WindowTest, SettingsChangeReadsTheUsersSeparatorAgain)
{
    if (const std::string why = driver->SetUserDecimalComma(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::vector<std::string> notices = driver->SettingsNotices();
    ASSERT_FALSE(notices.empty());
    for (const std::string& notice : notices) {
        SCOPED_TRACE(notice);
        // The separator is set to a value that no locale uses, so ',' afterwards proves the notice
        // read the setting again.
        SetDecimalSeparator('?');
        driver->SendSettingsNotice(*form, notice);
        EXPECT_EQ(DecimalSeparator(), ',');
    }
}

// ---- Busy cursor ----

// Routes a run's file calls to the platform's and notes the cursor over the
// application at each of them.
class CursorSpy final : public FileSystem {
public:
    std::vector<ui::TCursor> seen;

    IoCode OpenForReading(const std::string& name, FileHandle& file) override
    {
        return Note(platform_.OpenForReading(name, file));
    }
    IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) override
    {
        return Note(platform_.CreateForWriting(name, beingRead, file));
    }
    IoCode KindOf(FileHandle file, FileKind& kind) override { return Note(platform_.KindOf(file, kind)); }
    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override
    {
        return Note(platform_.Read(file, buffer, size, got));
    }
    IoCode Write(FileHandle file, const char* data, std::size_t size) override
    {
        return Note(platform_.Write(file, data, size));
    }
    IoCode Close(FileHandle file) override { return Note(platform_.Close(file)); }

private:
    // Each file call records the cursor that is on screen at that moment, then returns the real
    // call's result unchanged.
    IoCode Note(IoCode code)
    {
        seen.push_back(ui::ScreenCursor());
        return code;
    }
    // Bound when the spy is constructed, which is before the ScopedFileSystem below routes file
    // calls to the spy.
    FileSystem& platform_ = PlatformFileSystem();
};

TEST_F(WindowTest, WaitCursorShowsWhileTheRunGoesOn)
{
    const std::string input = InFolder("points.csv");
    ChooseInput(input);
    ChooseOutput(InFolder("out.scr"));
    CursorSpy spy;
    const ScopedFileSystem route(spy);

    // Written after the choices, so the chooser saw only the name, not this content.
    driver->WriteFile(input, "1,2\n3,4\n");
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
    Create();
    // A run reads and writes at least once besides opening, creating and closing; four is the
    // smallest count checked.
    ASSERT_GE(spy.seen.size(), 4u) << "open, create, read, write and close, at the least";
    EXPECT_EQ(spy.seen, std::vector<ui::TCursor>(spy.seen.size(), ui::TCursor::crHourGlass));
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault) << "the run has ended";

    // A failed run gives the cursor back before its error box shows.
    driver->WriteFile(input, "1,2\nx,4\n");
    spy.seen.clear();
    driver->CloseMessageBox();
    Create();
    ASSERT_EQ(driver->ErrorBoxes().size(), 1u);
    // The cursor recorded with the error box shows that the cursor was put back before the box
    // appeared.
    EXPECT_EQ(driver->ErrorBoxes()[0].cursor, ui::TCursor::crDefault);
    ASSERT_FALSE(spy.seen.empty());
    // Every file call of the failed run also happened under the hourglass.
    EXPECT_EQ(spy.seen, std::vector<ui::TCursor>(spy.seen.size(), ui::TCursor::crHourGlass));
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
}

}  // namespace
}  // namespace csvtotav::test
