// The main window driven in-process: the real TForm1 on Qt's offscreen
// platform, its dialogs and error boxes answered through the modal seam.

#include "CSVtoTav1.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "application.h"
#include "file_system.h"
#include "modal_answers.h"
#include "native.h"
#include "number_text.h"

namespace {

using csvtotav::ui::NativeWidget;
using csvtotav::ui::testing::ModalAnswers;
namespace ui = csvtotav::ui;

// The text the create command writes into a name box whose name is missing; the tests compare a
// box against it after a press.
const std::string kMissing = "Missing file name";
// Red marks a box whose name was missing at the last press, and black marks one whose name passed
// it. Both are compared with the colour the box actually draws.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Returns the whole file as bytes. When the file cannot be opened it returns a marker naming the
// file instead of failing, so a comparison with an expected script fails with a readable message.
std::string ReadFile(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<cannot read " + name.toStdString() + ">";
    }
    return file.readAll().toStdString();
}

// encodeName turns the path into the platform's 8-bit form, so names with non-ASCII characters
// reach std::ofstream. Binary mode keeps "\r\n" exactly as given. The temporary stream closes at
// the end of the statement, so the bytes are on disk before the next line runs.
void WriteFile(const QString& name, const std::string& bytes)
{
    std::ofstream(QFile::encodeName(name).toStdString(), std::ios::binary) << bytes;
}

// Reads the Text role of the native widget's palette, which is the colour the box draws, not the
// colour stored in the wrapper.
QColor TextColor(const ui::TEdit& edit) { return NativeWidget(edit).palette().color(QPalette::Text); }

// Each test gets a new temporary folder, a new ModalAnswers and a newly built form. Members are
// destroyed in reverse order of declaration, so the form goes first.
class WindowTest : public ::testing::Test {
protected:
    // The separator is reset to '.' before the form is built, so expected numbers such as
    // "-4.00000" do not depend on an earlier test that changed it. The wait for exposure lets
    // later clicks and grabs reach a mapped window.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        csvtotav::SetDecimalSeparator('.');
        form.emplace();
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&NativeWidget(*form)));
    }
    // Every dialog or box shown during the test must have had a queued answer, and every queued
    // answer must have been used. A test that queues an answer for a dialog that never appears
    // fails here.
    void TearDown() override
    {
        EXPECT_EQ(answers.unexpected, 0);
        EXPECT_EQ(answers.pending(), 0) << "a queued answer found no dialog";
    }

    QString InFolder(const QString& name) const { return folder.filePath(name); }

    void Click(const ui::TButton& button) { QTest::mouseClick(&NativeWidget(button), Qt::LeftButton); }

    // The answer is queued before the click because the chooser is modal: the click opens it and
    // the queued name answers it.
    void ChooseInput(const QString& name)
    {
        answers.ChooseFile(name);
        Click(form->Button1);
    }
    void ChooseOutput(const QString& name)
    {
        answers.ChooseFile(name);
        Click(form->Button2);
    }
    // Button3 is the create command. Its only precondition checked here is that both names are
    // present.
    void Create() { Click(form->Button3); }

    // Makes the window the active one, as a click on its frame would.
    void Activate()
    {
        // Keyboard tests need an active window, otherwise QApplication::focusWidget stays null and
        // Type has nowhere to send keys.
        QWidget& window = NativeWidget(*form);
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Types a key into whatever has the keyboard focus.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the focused widget rather than the window, so they pass through that widget's
        // own handling as a real key press does. The ASSERT only leaves this helper, but it
        // records the failure for the test.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
        QTest::keyClick(focus, key, modifiers);
    }

    // Presses Tab until the control has the focus, at most once round.
    static void TabTo(const QWidget& control)
    {
        // The tab chain has seven stops (see TabOrderStartsInEdit1), so eight presses cover one
        // full round from any start. The ASSERT fails if the control is not in the chain.
        for (int i = 0; i < 8 && QApplication::focusWidget() != &control; ++i) {
            Type(Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), &control);
    }

    QTemporaryDir folder;
    ModalAnswers answers;
    std::optional<TForm1> form;
};

// ---- Layout ----

TEST_F(WindowTest, WindowHasItsCaptionPlaceAndOuterSize)
{
    QWidget& window = NativeWidget(*form);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CSV to Tav by Olv"));
    // frameGeometry includes the window frame, so 379 by 152 is the outer size at the outer
    // position.
    EXPECT_EQ(window.frameGeometry(), QRect(192, 107, 379, 152));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Unequal minimum and maximum sizes mean the window can still be resized.
    EXPECT_NE(window.minimumSize(), window.maximumSize()) << "the border is resizable";
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
}

TEST_F(WindowTest, FontIsElevenPixelSansSerifInLinesOfThirteen)
{
    // The font is set in pixels, not points. The family goes into the failure message, so a run on
    // another platform shows which font was chosen.
    const QFont font = NativeWidget(*form).font();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(QFontMetrics(font).height(), 13) << QFontInfo(font).family().toStdString();
}

// One expected control. place is the geometry inside the window; readOnly only means something for
// boxes, and the button rows set it to false.
struct ControlRow {
    const char* name;
    QRect place;
    const char* text;
    bool readOnly;
};

TEST_F(WindowTest, ControlsHaveTheirPlacesTextsAndFlags)
{
    // The expected rectangles assume a 13-pixel line, so they cannot be checked on a platform
    // whose font is taller or shorter.
    if (QFontMetrics(NativeWidget(*form).font()).height() != 13) {
        GTEST_SKIP() << "the layout is scaled for this font's line height";
    }
    // Edit1 and Edit2 are read-only because only the choosers fill them. Edit3 and Edit4 start at
    // 10 and 72, which are the box size and the COLOR value seen in
    // SuccessfulRunWritesTheScriptAndShowsNothing.
    const ControlRow edits[] = {
        {"Edit1", QRect(80, 14, 241, 21), "", true},
        {"Edit2", QRect(80, 38, 241, 21), "", true},
        {"Edit3", QRect(80, 62, 41, 21), "10", false},
        {"Edit4", QRect(224, 62, 41, 21), "72", false},
    };
    for (const ControlRow& row : edits) {
        SCOPED_TRACE(row.name);
        // The native widgets carry the control names as Qt object names, so findChild locates them
        // by name.
        auto* edit = NativeWidget(*form).findChild<QLineEdit*>(row.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->geometry(), row.place);
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(edit->isReadOnly(), row.readOnly);
        EXPECT_TRUE(edit->hasFrame());
    }
    const ControlRow buttons[] = {
        {"Button1", QRect(328, 16, 33, 17), "...", false},
        {"Button2", QRect(328, 40, 33, 17), "...", false},
        {"Button3", QRect(120, 96, 129, 25), "Create Tav script file", false},
    };
    for (const ControlRow& row : buttons) {
        SCOPED_TRACE(row.name);
        auto* button = NativeWidget(*form).findChild<QPushButton*>(row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), row.place);
        EXPECT_EQ(button->text(), QString::fromLatin1(row.text));
        // No button is default or auto-default, which is what keeps Enter in a box from pressing a
        // button.
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << "the caption fits";
    }
    // A label sizes itself to its caption, which must end before the control
    // to its right begins.
    struct LabelRow {
        const char* name;
        QPoint place;
        const char* caption;
        int nextControlLeft;
    };
    // nextControlLeft is the left edge of the control to the label's right: 80 for the edit column
    // and 224 for Edit4. QRect::right() is left + width - 1, so a label ending at pixel 79 passes
    // against 80.
    const LabelRow labels[] = {
        {"Label1", QPoint(8, 18), "Input CSV File", 80},
        {"Label2", QPoint(8, 42), "Output script", 80},
        {"Label3", QPoint(8, 66), "Box size", 80},
        {"Label4", QPoint(144, 66), "Tav color code", 224},
    };
    for (const LabelRow& row : labels) {
        SCOPED_TRACE(row.name);
        auto* label = NativeWidget(*form).findChild<QLabel*>(row.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), row.place);
        EXPECT_EQ(label->text(), QString::fromLatin1(row.caption));
        EXPECT_EQ(label->height(), 13);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LT(label->geometry().right(), row.nextControlLeft);
    }
}

// Activating the window gives the first focus, which must land in Edit1. The walk follows
// nextInFocusChain and skips widgets that take no focus, such as labels, and the window itself.
// The list ends with Edit1 again, which shows that the chain wraps after Edit4.
TEST_F(WindowTest, TabOrderStartsInEdit1)
{
    QWidget& window = NativeWidget(*form);
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(window.focusWidget(), &NativeWidget(form->Edit1));
    const QWidget* expected[] = {
        &NativeWidget(form->Edit1),   &NativeWidget(form->Button1), &NativeWidget(form->Edit2),
        &NativeWidget(form->Button2), &NativeWidget(form->Button3), &NativeWidget(form->Edit3),
        &NativeWidget(form->Edit4),   &NativeWidget(form->Edit1),
    };
    const QWidget* widget = expected[0];
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus || widget == &window) {
            widget = widget->nextInFocusChain();
        }
        EXPECT_EQ(widget, expected[i]) << "step " << i << " reaches " << widget->objectName().toStdString();
    }
}

// The controls are placed at fixed positions. Growing the window to 800 by 600 and shrinking it to
// 120 by 60 must leave every direct child where it was.
TEST_F(WindowTest, ResizingMovesNoControl)
{
    QWidget& window = NativeWidget(*form);
    const QList<QWidget*> controls = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<QRect> before;
    for (const QWidget* control : controls) {
        before.push_back(control->geometry());
    }
    // processEvents delivers the resize before the geometries are read.
    for (const QSize size : {QSize(800, 600), QSize(120, 60)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        for (qsizetype i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i]->geometry(), before[static_cast<std::size_t>(i)])
                << controls[i]->objectName().toStdString();
        }
    }
}

TEST_F(WindowTest, BoxesHoldTextsOfAnyLengthAndTheRunGetsThemWhole)
{
    // Well past Qt's default limit of 32,767 characters and any 16-bit count.
    std::string longText;
    // Builds "0 1 2 3 ..." until the text has at least 100,003 characters.
    for (int i = 0; longText.size() < 100'003; ++i) {
        longText += std::to_string(i) + ' ';
    }
    // The read-only boxes are included: SetText must keep the whole text there too.
    for (ui::TEdit* edit : {&form->Edit1, &form->Edit2, &form->Edit3, &form->Edit4}) {
        SCOPED_TRACE(NativeWidget(*edit).objectName().toStdString());
        edit->SetText(longText);
        const std::string held = edit->Text();
        EXPECT_EQ(held.size(), longText.size());
        // The text is compared with EXPECT_TRUE, so a mismatch does not print two strings of about
        // 100 KB.
        EXPECT_TRUE(held == longText);
    }

    // Pasted into the colour box and typed on, the text reaches the script whole.
    const QString input = InFolder("points.csv");
    const QString output = InFolder("out.scr");
    WriteFile(input, "1,2\n");
    ChooseInput(input);
    ChooseOutput(output);
    form->Edit3.SetText("10");
    Activate();
    TabTo(NativeWidget(form->Edit4));
    QGuiApplication::clipboard()->setText(QString::fromStdString(longText));
    // Ctrl+A selects the default "72", so the paste replaces it. The unshifted Z key adds a
    // lower-case "z", which makes the length one more than the pasted text.
    Type(Qt::Key_A, Qt::ControlModifier);
    Type(Qt::Key_V, Qt::ControlModifier);
    Type(Qt::Key_Z);
    ASSERT_EQ(form->Edit4.Text().size(), longText.size() + 1);
    Create();
    const std::string script = ReadFile(output);
    // The script's COLOR line carries the box text unchanged, followed by the line end and the
    // first BOX line.
    EXPECT_NE(script.find("\r\nCOLOR " + longText + "z\r\nBOX "), std::string::npos)
        << "script of " << script.size() << " bytes";
}

// The colour text is the COLOR line's: a line end pasted into the box
// would add a line of its own to the script. The box drops it, and so does
// the box size's.
TEST_F(WindowTest, TypedBoxesHoldNoLineEnd)
{
    // The clipboard text holds "\r\n", a lone "\r" and a lone "\n". The box must drop all three
    // and join "1", "ERASE ALL" and "2".
    const QString input = InFolder("points.csv");
    const QString output = InFolder("out.scr");
    WriteFile(input, "1,2\n");
    ChooseInput(input);
    ChooseOutput(output);
    Activate();
    for (ui::TEdit* edit : {&form->Edit3, &form->Edit4}) {
        SCOPED_TRACE(NativeWidget(*edit).objectName().toStdString());
        TabTo(NativeWidget(*edit));
        QGuiApplication::clipboard()->setText(QStringLiteral("1\r\nERASE ALL\r2\n"));
        Type(Qt::Key_A, Qt::ControlModifier);
        Type(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->Text(), "1ERASE ALL2");
        Type(Qt::Key_Z);
        EXPECT_EQ(edit->Text(), "1ERASE ALL2z");
    }
    // The loop left "1ERASE ALL2z" in the box size, which would fail the run as a number, so it is
    // set back to 10 before the press.
    form->Edit3.SetText("10");
    Create();
    EXPECT_NE(ReadFile(output).find("\r\nCOLOR 1ERASE ALL2z\r\nBOX "), std::string::npos);
}

// ---- Keyboard ----

struct KeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Qt::Key_Enter is the keypad key; it is sent with KeypadModifier, as a real keypad press carries
// it.
const KeyRow kPressKeys[] = {
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
};

TEST_F(WindowTest, EnterKeypadEnterAndSpacePressTheFocusedButton)
{
    Activate();
    for (const KeyRow& row : kPressKeys) {
        SCOPED_TRACE(row.name);
        // Each row starts with both boxes empty, so each press of Button3 must mark both names
        // again.
        form->Edit1.SetText("");
        form->Edit2.SetText("");
        TabTo(NativeWidget(form->Button3));
        Type(row.key, row.modifiers);
        EXPECT_EQ(form->Edit1.Text(), kMissing);
        EXPECT_EQ(TextColor(form->Edit1), kRed);
        EXPECT_EQ(form->Edit2.Text(), kMissing);
        EXPECT_EQ(TextColor(form->Edit2), kRed);

        // A cancel is queued before Button1 is pressed by key, because the open chooser is modal.
        // The dialog count rising by one shows that the key opened it.
        const std::size_t dialogs = answers.fileDialogs.size();
        answers.CancelFileDialog();
        TabTo(NativeWidget(form->Button1));
        Type(row.key, row.modifiers);
        EXPECT_EQ(answers.fileDialogs.size(), dialogs + 1) << "the open-file dialog showed";
        Activate();  // as a window manager does when the dialog has gone
        EXPECT_EQ(QApplication::focusWidget(), &NativeWidget(form->Button1)) << "the focus came back";
    }
}

TEST_F(WindowTest, EnterPressesNoButton)
{
    // The keys are sent straight to the boxes without activating the window. Edit1 staying empty
    // shows that the create command never ran, because a press would have written kMissing into
    // it.
    QTest::keyClick(&NativeWidget(form->Edit3), Qt::Key_Return);
    QTest::keyClick(&NativeWidget(form->Edit4), Qt::Key_Enter);
    EXPECT_EQ(form->Edit1.Text(), "") << "the create command ran";

    // Nor do Enter and Esc with the focus in any box, also right after the
    // create button, drawn as the default button, had the focus.
    Activate();
    for (const ui::TEdit* box : {&form->Edit1, &form->Edit2, &form->Edit3, &form->Edit4}) {
        SCOPED_TRACE(NativeWidget(*box).objectName().toStdString());
        // Passing through Button3 first covers the case where the focused button is drawn as the
        // default one, before the focus moves into the box.
        TabTo(NativeWidget(form->Button3));
        TabTo(NativeWidget(*box));
        Type(Qt::Key_Return);
        Type(Qt::Key_Enter, Qt::KeypadModifier);
        Type(Qt::Key_Escape);
        EXPECT_EQ(form->Edit1.Text(), "") << "the create command ran";
        EXPECT_EQ(form->Edit2.Text(), "");
        // Esc must not close the window either.
        EXPECT_TRUE(NativeWidget(*form).isVisible());
    }
}

// Pixels whose brightness differs between two pictures of the same size by
// at least half the scale.
int StronglyDifferentPixels(const QImage& a, const QImage& b)
{
    // Compares over the overlap of the two pictures. qGray gives a brightness from 0 to 255, and a
    // pixel counts when the two differ by 128 or more. For example, white (255) against black (0)
    // counts, while 255 against 128 does not.
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) >= 128 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(WindowTest, FocusedButtonStandsOutPlainly)
{
    Activate();
    for (const ui::TButton* button : {&form->Button1, &form->Button2, &form->Button3}) {
        QWidget& control = NativeWidget(*button);
        SCOPED_TRACE(control.objectName().toStdString());
        // Edit3 takes the focus first, so the grab before shows the button unfocused.
        TabTo(NativeWidget(form->Edit3));
        const QImage plain = control.grab().toImage();
        TabTo(control);
        const QImage focused = control.grab().toImage();
        // A border in a shade near the old one is what a person misses; a
        // mark in strong contrast along at least half the button's edge is not.
        EXPECT_GE(StronglyDifferentPixels(plain, focused), control.width() + control.height());
        Type(Qt::Key_Tab);
        // Tab moves the focus on, and the button must look exactly as it did before it was
        // focused.
        EXPECT_TRUE(control.grab().toImage() == plain) << "the mark stays after the focus left";
    }
}

// ---- File choosers ----

TEST_F(WindowTest, OpenDialogOffersCsvFilesAndTakesAnyName)
{
    // The file does not exist: the open chooser accepts any name (AnyFile) and leaves the checking
    // to the run.
    const QString name = InFolder("does-not-exist.csv");
    ChooseInput(name);
    ASSERT_EQ(answers.fileDialogs.size(), 1u);
    const auto& seen = answers.fileDialogs[0];
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
    // The shown part keeps its given text, while the added bracket pattern matches the extension
    // in any letter case; selectedNameFilter leaves out the bracket part.
    EXPECT_EQ(seen.nameFilters, QStringList{"CSV files (*.csv) (*.[cC][sS][vV])"});
    EXPECT_EQ(seen.selectedNameFilter, QStringLiteral("CSV files (*.csv)")) << "the first entry, details hidden";
    EXPECT_EQ(seen.shownFilterText, QStringLiteral("CSV files (*.csv)"));
    EXPECT_EQ(seen.defaultSuffix, QString());
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    // FileName holds the name in the platform's 8-bit encoding, while the box shows it as UTF-8.
    EXPECT_EQ(form->OpenDialog1.FileName, QFile::encodeName(name).toStdString());
    EXPECT_EQ(form->Edit1.Text(), name.toStdString());
}

TEST_F(WindowTest, CancelKeepsTheNameHeldBefore)
{
    // A cancel with no earlier choice leaves both the chooser's name and the box empty.
    answers.CancelFileDialog();
    Click(form->Button1);
    EXPECT_EQ(form->OpenDialog1.FileName, "");
    EXPECT_EQ(form->Edit1.Text(), "");

    const QString name = InFolder("points.csv");
    ChooseInput(name);
    answers.CancelFileDialog();
    Click(form->Button1);
    // Three dialogs ran: the first cancel, the choice and the second cancel. The third one opened
    // on the name already held.
    ASSERT_EQ(answers.fileDialogs.size(), 3u);
    EXPECT_EQ(answers.fileDialogs[2].startFiles, QStringList{name}) << "the dialog starts with the name";
    EXPECT_EQ(form->Edit1.Text(), name.toStdString());
}

TEST_F(WindowTest, CancelWithNoNameEmptiesAMarkedBoxAndKeepsItRed)
{
    // Both names are missing, so this press writes kMissing into Edit1 and turns it red.
    Create();
    ASSERT_EQ(form->Edit1.Text(), kMissing);
    answers.CancelFileDialog();
    Click(form->Button1);
    // The cancel clears the marker text, but the red stays until the next press recolours the box.
    EXPECT_EQ(form->Edit1.Text(), "");
    EXPECT_EQ(TextColor(form->Edit1), kRed);

    // The save chooser's own choice: a cancel before any name leaves it empty.
    answers.CancelFileDialog();
    Click(form->Button2);
    EXPECT_EQ(form->SaveDialog1.FileName, "");
    EXPECT_EQ(form->Edit2.Text(), "");
    EXPECT_EQ(TextColor(form->Edit2), kRed);
}

TEST_F(WindowTest, SaveDialogOffersScrFilesAndAsksNothingOverAnExistingFile)
{
    const QString existing = InFolder("old.scr");
    WriteFile(existing, "old");
    ChooseOutput(existing);
    ASSERT_EQ(answers.fileDialogs.size(), 1u);
    const auto& seen = answers.fileDialogs[0];
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    // DontConfirmOverwrite means no overwrite question appears; such a box would have no queued
    // answer here.
    EXPECT_TRUE(seen.options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(seen.nameFilters, QStringList{"SCR file (*.scr) (*.[sS][cC][rR])"});
    EXPECT_EQ(seen.shownFilterText, QStringLiteral("SCR file (*.scr)"));
    EXPECT_EQ(seen.defaultSuffix, QString());
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_EQ(form->Edit2.Text(), existing.toStdString());
    EXPECT_EQ(ReadFile(existing), "old") << "choosing writes nothing";
}

TEST_F(WindowTest, SaveChooserHoldsTheNameWithItsExtension)
{
    // "out" has no three-letter extension, so the held name gets ".scr" appended.
    ChooseOutput(InFolder("out"));
    const std::string held = QFile::encodeName(InFolder("out.scr")).toStdString();
    EXPECT_EQ(form->SaveDialog1.FileName, held);
    EXPECT_EQ(form->Edit2.Text(), held);
    answers.CancelFileDialog();
    Click(form->Button2);
    EXPECT_EQ(answers.fileDialogs[1].startFiles, QStringList{InFolder("out.scr")});
    // The name held after the cancel is the same one, so a name that already ends in ".scr" gets
    // nothing more added.
    EXPECT_EQ(form->SaveDialog1.FileName, held) << "a held name passes the rule unchanged";
}

// WithScriptExtension appends ".scr" unless the fourth character from the end is '.'. For example,
// "/d/out.txt" is kept, but in "/d/out.sc" the fourth character from the end is 't', so it becomes
// "/d/out.sc.scr". An empty name stays empty.
TEST(ExtensionRule, FourthCharacterFromTheEndDecides)
{
    struct Row {
        const char* given;
        const char* held;
    };
    const Row rows[] = {
        {"/d/out.scr", "/d/out.scr"},
        {"/d/out", "/d/out.scr"},
        {"/d/out.txt", "/d/out.txt"},
        {"/d/OUT.SCR", "/d/OUT.SCR"},
        {"/d/out.sc", "/d/out.sc.scr"},
        {"/d/out.html", "/d/out.html.scr"},
        {"/d/out.2", "/d/out.2.scr"},
        // Shorter than four characters: the first one decides.
        {".", "."},
        {".ab", ".ab"},
        {"a.b", "a.b.scr"},
        {"abcd", "abcd.scr"},
        {".abc", ".abc"},
        // Counted in characters: in bytes the fourth from the end is not ".".
        {"/d/out.\xC3\xA4\xC3\xB6\xC3\xBC", "/d/out.\xC3\xA4\xC3\xB6\xC3\xBC"},
        {"/d/\xC3\xA4\xC3\xB6.x", "/d/\xC3\xA4\xC3\xB6.x.scr"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(WithScriptExtension(row.given), row.held);
    }
}

// ---- Filters ----

TEST(NameFilters, MatchInAnyLetterCase)
{
    // The input holds "description|patterns" pairs, with ';' between the patterns. Pairs are
    // joined with ";;", and each letter in a pattern becomes a bracket of both cases.
    EXPECT_EQ(ui::CaseInsensitiveNameFilters("CSV files (*.csv)|*.CSV"), "CSV files (*.csv) (*.[cC][sS][vV])");
    EXPECT_EQ(ui::CaseInsensitiveNameFilters("Both|*.a;*.B|All|*"), "Both (*.[aA] *.[bB]);;All (*)");

    // As a dialog that matches with case would match.
    struct Row {
        const char* filter;
        const char* name;
        bool listed;
    };
    const Row rows[] = {
        {"CSV files (*.csv)|*.CSV", "points.csv", true}, {"CSV files (*.csv)|*.CSV", "POINTS.CSV", true},
        {"CSV files (*.csv)|*.CSV", "Points.Csv", true}, {"CSV files (*.csv)|*.CSV", "points.csv.txt", false},
        {"CSV files (*.csv)|*.CSV", "pointscsv", false}, {"SCR file (*.scr)|*.scr", "OUT.SCR", true},
        {"SCR file (*.scr)|*.scr", "out.scr", true},     {"SCR file (*.scr)|*.scr", "out.sc", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.filter) + " / " + row.name);
        const QString nameFilter = QString::fromStdString(ui::CaseInsensitiveNameFilters(row.filter));
        // Takes the text after the last '(' and drops the closing ')', which leaves the pattern,
        // for example "*.[cC][sS][vV]". Matching it case-sensitively acts like a dialog that
        // respects case, so a listed "POINTS.CSV" shows that the brackets do the work.
        // "points.csv.txt" fails because the wildcard must match the whole name.
        const QString pattern = nameFilter.section(u'(', -1).chopped(1);
        const QRegularExpression wildcard = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);
        EXPECT_EQ(wildcard.match(QString::fromLatin1(row.name)).hasMatch(), row.listed);
    }
}

// ---- Title ----

TEST(Title, DerivedFromTheProgramFileName)
{
    // The title is the base name up to its first '.', with the first character kept and the rest
    // lowered. A dot in a folder name does not count, and ".hidden" gives an empty title.
    struct Row {
        std::string programFileName;
        const char* title;
    };
    const Row rows[] = {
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

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const MissingRow& row, std::ostream* out) { *out << row.what; }

// Runs the window fixture once for each MissingRow.
class MissingNameTest : public WindowTest, public ::testing::WithParamInterface<MissingRow> {};

TEST_P(MissingNameTest, MarksEachMissingNameInRedAndTouchesNoFile)
{
    const QString input = InFolder("points.csv");
    const QString output = InFolder("out.scr");
    WriteFile(input, "1,2\n");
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
        EXPECT_EQ(form->Edit1.Text(), GetParam().inputChosen ? input.toStdString() : kMissing);
        EXPECT_EQ(TextColor(form->Edit1), GetParam().inputChosen ? kBlack : kRed);
        EXPECT_EQ(form->Edit2.Text(), GetParam().outputChosen ? output.toStdString() : kMissing);
        EXPECT_EQ(TextColor(form->Edit2), GetParam().outputChosen ? kBlack : kRed);
        // The chooser names stay as they were: empty for a name that was never chosen.
        EXPECT_EQ(form->OpenDialog1.FileName.empty(), !GetParam().inputChosen) << "the name stays as it was";
        EXPECT_EQ(form->SaveDialog1.FileName.empty(), !GetParam().outputChosen);
    }
    // With a name missing, no output file is created and no error box is shown.
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(answers.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingNameTest,
                         ::testing::Values(MissingRow{"BothMissing", false, false},
                                           MissingRow{"InputMissing", false, true},
                                           MissingRow{"OutputMissing", true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WindowTest, ColoursAreExactlyRedAndBlack)
{
    // A box starts in clWindowText, becomes clRed when its name is missing at a press, and becomes
    // clBlack, which is a different constant, once its name passes.
    EXPECT_EQ(form->Edit1.FontColor(), ui::clWindowText);
    Create();
    EXPECT_EQ(form->Edit1.FontColor(), ui::clRed);
    EXPECT_EQ(TextColor(form->Edit1).rgb(), qRgb(255, 0, 0));
    ChooseInput(InFolder("points.csv"));
    ChooseOutput(InFolder("out.scr"));
    // The points file was never written, so the run itself fails. The box for that failure is
    // queued before the press, and the name boxes still turn black because both names are present.
    answers.CloseMessageBox();  // the points file does not exist
    Create();
    EXPECT_EQ(form->Edit1.FontColor(), ui::clBlack);
    EXPECT_EQ(form->Edit2.FontColor(), ui::clBlack);
    EXPECT_EQ(TextColor(form->Edit1).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(TextColor(form->Edit2).rgb(), qRgb(0, 0, 0));
}

TEST_F(WindowTest, RedBoxStaysRedAfterAChoiceUntilTheNextPress)
{
    const QString input = InFolder("points.csv");
    WriteFile(input, "1,2\n");
    Create();
    ChooseInput(input);
    EXPECT_EQ(form->Edit1.Text(), input.toStdString());
    EXPECT_EQ(TextColor(form->Edit1), kRed);
    Create();  // the output name is still missing
    EXPECT_EQ(TextColor(form->Edit1), kBlack);
    EXPECT_EQ(TextColor(form->Edit2), kRed);
    ChooseOutput(InFolder("out.scr"));
    EXPECT_EQ(TextColor(form->Edit2), kRed);
    Create();
    EXPECT_EQ(TextColor(form->Edit2), kBlack);
    EXPECT_TRUE(QFile::exists(InFolder("out.scr")));
}

TEST_F(WindowTest, SuccessfulRunWritesTheScriptAndShowsNothing)
{
    const QString input = InFolder("points.csv");
    const QString output = InFolder("out.scr");
    // The empty line and the line without a comma add no BOX line, so two points give two boxes.
    WriteFile(input, "1,2\r\n\r\nno comma\n3.5,-4\n");
    // The old output is 1000 bytes, longer than the script, so an exact match shows that the file
    // was replaced rather than written over in place.
    WriteFile(output, std::string(1000, 'x'));
    ChooseInput(input);
    ChooseOutput(output);
    // With box size 10, each corner is 5 away from the point. The point (1,2) gives -4,-3 and 6,7,
    // and (3.5,-4) gives -1.5,-9 and 8.5,1, each with five decimals.
    const std::string expected =
        "ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n"
        "BOX -4.00000,-3.00000 6.00000,7.00000\r\n"
        "BOX -1.50000,-9.00000 8.50000,1.00000\r\n"
        "SELREST\r\nGETSETTINGS\r\nECON\r\n";
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Create();
        EXPECT_EQ(ReadFile(output), expected);
        EXPECT_EQ(form->Edit1.Text(), input.toStdString());
        EXPECT_EQ(form->Edit2.Text(), output.toStdString());
        EXPECT_EQ(form->Edit3.Text(), "10");
        EXPECT_EQ(form->Edit4.Text(), "72");
    }
    EXPECT_TRUE(answers.messageBoxes.empty());
    // The run leaves the input file unchanged.
    EXPECT_EQ(ReadFile(input), "1,2\r\n\r\nno comma\n3.5,-4\n");
}

TEST_F(WindowTest, FailedRunShowsItsMessageWithAFullStopAndCanBeRepeated)
{
    const QString input = InFolder("missing.csv");
    ChooseInput(input);
    ChooseOutput(InFolder("out.scr"));
    // Two closes are queued, one for each failing press, since each press shows its own box.
    answers.CloseMessageBox();
    answers.CloseMessageBox();
    Create();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 2u);
    for (const auto& box : answers.messageBoxes) {
        // The reason "File not found" is shown with a full stop added.
        EXPECT_EQ(box.text, QStringLiteral("File not found."));
        EXPECT_EQ(box.title.toStdString(),
                  ui::DeriveTitle(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
    }
    EXPECT_EQ(form->Edit1.Text(), input.toStdString());
    EXPECT_EQ(form->OpenDialog1.FileName, QFile::encodeName(input).toStdString());

    // A box size that is not a number fails the run with the number's message.
    WriteFile(input, "1,2\n");
    // The text is set on the native widget directly, as typing would, bypassing the wrapper.
    NativeWidget(form->Edit3).setText(QStringLiteral("ten"));
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 3u);
    EXPECT_EQ(answers.messageBoxes[2].text, QStringLiteral("'ten' is not a valid floating point value."));
}

TEST_F(WindowTest, NonAsciiTextsSurviveTheRoundTrip)
{
    const QString input = InFolder(QStringLiteral("Punkte-\u00e4\u00df.csv"));
    const QString output = InFolder(QStringLiteral("Ergebnis-\u00f6"));
    WriteFile(input, "1,2\n");
    ChooseInput(input);
    ChooseOutput(output);
    // "Ergebnis-" plus one non-ASCII letter has no three-letter extension, so ".scr" is appended.
    EXPECT_EQ(QString::fromStdString(form->Edit2.Text()), output + QStringLiteral(".scr"));
    NativeWidget(form->Edit4).setText(QStringLiteral("Gr\u00fcn \u20ac"));
    Create();
    const std::string script = ReadFile(output + QStringLiteral(".scr"));
    // The expected line holds the typed colour text as UTF-8 bytes.
    EXPECT_NE(script.find("\r\nCOLOR Gr\xC3\xBCn \xE2\x82\xAC\r\n"), std::string::npos) << script;

    // A message that carries the typed text comes back intact.
    NativeWidget(form->Edit3).setText(QStringLiteral("1\u00e4"));
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    EXPECT_EQ(answers.messageBoxes[0].text, QStringLiteral("'1\u00e4' is not a valid floating point value."));
}

// ---- The application's error display and locale ----

class Thrower final : public QObject {
protected:
    // Throws on every event it receives, so sendEvent makes a failure leave an event handler
    // outside any button.
    bool event(QEvent* /*event*/) override { throw std::runtime_error("Thrown from an event"); }
};

TEST(ErrorDisplay, ShowsEveryFailureThatLeavesAHandler)
{
    ModalAnswers answers;
    ui::TForm other("Other", {0, 0, 200, 100});
    struct Row {
        std::function<void()> fail;
        QString shown;
    };
    // A full stop is added only when the message lacks one. An empty message shows empty text with
    // no stop added, and a throw that is not a std::exception gets a fixed text.
    const Row rows[] = {
        {[] { throw std::runtime_error("Disk full"); }, QStringLiteral("Disk full.")},
        {[] { throw std::runtime_error("Already ends."); }, QStringLiteral("Already ends.")},
        {[] { throw std::runtime_error(""); }, QString()},
        {[] { throw 42; }, QStringLiteral("Unexpected failure of an unknown kind.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        // A new button is made for each row on the same form. The lambda holds row by reference,
        // and rows outlives every button.
        ui::TButton button(other, "Fail", {0, 0, 50, 20}, "Fail", 0, [&row](ui::TObject&) { row.fail(); });
        other.Show();
        answers.CloseMessageBox();
        QTest::mouseClick(&NativeWidget(button), Qt::LeftButton);
        ASSERT_FALSE(answers.messageBoxes.empty());
        EXPECT_EQ(answers.messageBoxes.back().text, row.shown);
    }
    // Any other event handler that fails reaches the same display.
    Thrower thrower;
    QEvent event(QEvent::User);
    answers.CloseMessageBox();
    QCoreApplication::sendEvent(&thrower, &event);
    // One box for each row, plus one for the Thrower.
    ASSERT_EQ(answers.messageBoxes.size(), std::size(rows) + 1);
    EXPECT_EQ(answers.messageBoxes.back().text, QStringLiteral("Thrown from an event."));
    EXPECT_EQ(answers.unexpected, 0);
}

// Room beside the caption for the frame's icon and three buttons, each a
// square as high as a title bar (the caption's line in a bold font and 4
// pixels above and below), and for a square's worth of gaps between them.
int CaptionRoom(const QString& caption)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Five squares: the icon, three buttons and one square's worth of gaps. With a 13-pixel line
    // that is 5 × 21 = 105 pixels beside the caption.
    return metrics.horizontalAdvance(caption) + 5 * (metrics.height() + 8);
}

TEST(ErrorDisplay, BoxIsWideEnoughForItsCaptionAndTextAndFitsTheScreen)
{
    ModalAnswers answers;
    ui::TForm other("Other", {0, 0, 200, 100});
    std::string words;
    // Three thousand space-separated words make a message far wider than any screen. The unbroken
    // case has no space at which to wrap.
    for (int i = 0; i < 3000; ++i) {
        words += "word" + std::to_string(i) + ' ';
    }
    words += "end";
    const std::string unbroken = std::string(100'000, 'x') + " end";
    struct Row {
        const char* name;
        std::string message;
        bool shownWhole;
    };
    const Row rows[] = {
        {"short", "File not found", true},
        {"shorter", "I/O error 32", true},
        {"many words", words, false},
        {"one long word", unbroken, false},
    };
    const QFontMetrics textMetrics(QApplication::font("QMessageBox"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui::TButton button(other, "Fail", {0, 0, 50, 20}, "Fail", 0,
                           [&row](ui::TObject&) { throw std::runtime_error(row.message); });
        other.Show();
        answers.CloseMessageBox();
        QTest::mouseClick(&NativeWidget(button), Qt::LeftButton);
        ASSERT_FALSE(answers.messageBoxes.empty());
        const auto& box = answers.messageBoxes.back();
        EXPECT_GE(box.size.width(), CaptionRoom(box.title)) << box.title.toStdString();
        EXPECT_LE(box.size.width(), box.screen.width());
        EXPECT_LT(box.size.height(), box.screen.height());
        const QString message = QString::fromStdString(row.message);
        if (row.shownWhole) {
            // A short message is shown whole with a full stop, and the box is wider than that
            // text, so it stays on one line.
            EXPECT_EQ(box.text, message + u'.');
            EXPECT_GT(box.size.width(), textMetrics.horizontalAdvance(box.text)) << "on one line";
        } else {
            // Its start and its end.
            EXPECT_LT(box.text.size(), message.size());
            // A long message is shortened: its first 20 characters and its ending "end." must both
            // survive.
            EXPECT_TRUE(box.text.startsWith(message.left(20))) << box.text.left(40).toStdString();
            EXPECT_TRUE(box.text.endsWith(QStringLiteral("end."))) << box.text.right(40).toStdString();
        }
    }
}

// ---- Busy cursor ----

// Routes a run's file calls to the platform's and notes the cursor over the
// application at each of them.
class CursorSpy final : public csvtotav::FileSystem {
public:
    // The cursor shown over the application at each file call, in call order.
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
    // Each override forwards to the platform's file system and notes the cursor before returning
    // that call's code.
    csvtotav::FileSystem& platform_ = csvtotav::PlatformFileSystem();
};

TEST_F(WindowTest, WaitCursorShowsWhileTheRunGoesOn)
{
    const QString input = InFolder("points.csv");
    const QString output = InFolder("out.scr");
    ChooseInput(input);
    ChooseOutput(output);
    CursorSpy spy;
    // Routes the run's file calls through the spy for as long as route lives, which is the rest of
    // the test.
    const csvtotav::ScopedFileSystem route(spy);
    const std::vector<ui::TCursor> busy(4, ui::TCursor::crHourGlass);

    WriteFile(input, "1,2\n3,4\n");
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
    Create();
    ASSERT_GE(spy.seen.size(), 4u) << "open, create, read, write and close, at the least";
    // Every noted call happened under the hourglass, so the busy cursor covers the whole run.
    EXPECT_EQ(spy.seen, std::vector<ui::TCursor>(spy.seen.size(), ui::TCursor::crHourGlass));
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault) << "the run has ended";

    // A failed run gives the cursor back before its error box shows.
    WriteFile(input, "1,2\nx,4\n");
    spy.seen.clear();
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    // The cursor recorded when the box showed is the default, so the busy cursor was taken down
    // before the box appeared.
    EXPECT_EQ(answers.messageBoxes[0].cursor, ui::TCursor::crDefault);
    ASSERT_FALSE(spy.seen.empty());
    EXPECT_EQ(spy.seen, std::vector<ui::TCursor>(spy.seen.size(), ui::TCursor::crHourGlass));
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
}

TEST(ScreenCursor, IsQtsWaitCursorOverTheWholeApplication)
{
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // TScreenCursor sets the cursor for its scope. The hourglass appears as Qt's WaitCursor
        // override over the whole application.
        const ui::TScreenCursor busy(ui::TCursor::crHourGlass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // A nested default cursor removes the override entirely. When it goes out of scope,
            // the outer hourglass comes back.
            const ui::TScreenCursor normal(ui::TCursor::crDefault);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crHourGlass);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ui::ScreenCursor(), ui::TCursor::crDefault);
}

// ---- Language ----

TEST_F(WindowTest, DialogsSpeakTheLoadedLanguageAndOurTextsStayAsTheyAre)
{
    struct English {
        // The destructor runs even when an ASSERT leaves the test early, so later tests see
        // English dialogs again.
        ~English() { ui::LoadToolkitTranslations("en_US"); }
    } english;
    ASSERT_TRUE(ui::LoadToolkitTranslations("de_DE")) << "Qt's German texts are missing: qt6-translations-l10n";
    answers.CancelFileDialog();
    Click(form->Button1);
    answers.CancelFileDialog();
    Click(form->Button2);
    ASSERT_EQ(answers.fileDialogs.size(), 2u);
    // The chooser's title and buttons come from Qt's loaded German translations. The filter texts
    // and the program's own captions and messages stay in English.
    EXPECT_EQ(answers.fileDialogs[0].title, QStringLiteral("\u00d6ffnen"));
    EXPECT_TRUE(answers.fileDialogs[0].buttonTexts.contains(QStringLiteral("Abbrechen")))
        << answers.fileDialogs[0].buttonTexts.join(u',').toStdString();
    EXPECT_EQ(answers.fileDialogs[1].title, QStringLiteral("Speichern unter"));
    EXPECT_EQ(answers.fileDialogs[0].shownFilterText, QStringLiteral("CSV files (*.csv)"));
    EXPECT_EQ(answers.fileDialogs[1].shownFilterText, QStringLiteral("SCR file (*.scr)"));

    EXPECT_EQ(NativeWidget(*form).windowTitle(), QStringLiteral("CSV to Tav by Olv"));
    EXPECT_EQ(NativeWidget(*form).findChild<QLabel*>("Label1")->text(), QStringLiteral("Input CSV File"));
    EXPECT_EQ(NativeWidget(form->Button3).text(), QStringLiteral("Create Tav script file"));
    Create();
    EXPECT_EQ(form->Edit1.Text(), kMissing);
    ChooseInput(InFolder("missing.csv"));
    ChooseOutput(InFolder("out.scr"));
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    EXPECT_EQ(answers.messageBoxes[0].text, QStringLiteral("File not found."));

    // Back in English, which has no translation.
    ui::LoadToolkitTranslations("en_US");
    answers.CancelFileDialog();
    Click(form->Button1);
    // Five dialogs ran: two cancels, the input and output choices, and this last cancel.
    ASSERT_EQ(answers.fileDialogs.size(), 5u);
    EXPECT_EQ(answers.fileDialogs[4].title, QStringLiteral("Open"));
    EXPECT_TRUE(answers.fileDialogs[4].buttonTexts.contains(QStringLiteral("Cancel")));
}

TEST(LocaleChange, ReadsTheDecimalSeparatorAgain)
{
    // The test is skipped unless the de_DE.UTF-8 locale can be created on this system.
    if (locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {
        freelocale(german);
    } else {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The separator is set to '.' first, so a ',' read afterwards can only come from re-reading
    // the locale on the LocaleChange event.
    csvtotav::SetDecimalSeparator('.');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    // The separator is read before the environment is restored, and it is reset to '.' before the
    // check, so a failure leaves no changed state for later tests.
    const char separator = csvtotav::DecimalSeparator();
    if (saved != nullptr) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    csvtotav::SetDecimalSeparator('.');
    EXPECT_EQ(separator, ',');
}

}  // namespace
