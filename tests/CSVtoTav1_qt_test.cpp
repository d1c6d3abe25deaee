// What the window shows on the Qt backend, where it differs from one backend
// to another: fonts, places, pixels and Qt's own dialogs and error boxes.
// The behaviour they share is in window_suite.cpp.

#include "CSVtoTav1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "application.h"
#include "modal_answers_qt.h"
#include "qt/name_filters.h"
#include "qt/native.h"
#include "window_driver_qt.h"
#include "window_suite.h"

namespace {

using csvtotav::test::Key;
using csvtotav::test::kMissing;
using csvtotav::ui::NativeWidget;
using csvtotav::ui::testing::ModalAnswers;
namespace ui = csvtotav::ui;

// Fixture for the Qt-only checks. Since the base class is built first, `driver` already exists
// when `answers` is bound, so every test here can queue answers to the file dialogs and message
// boxes that the driver's window will open.
class QtWindowTest : public csvtotav::test::WindowTest {
protected:
    ModalAnswers& answers = csvtotav::test::AnswersOf(*driver);
};

// ---- Layout ----

// The places, texts and tab order are the shared suite's; these are Qt's own.

TEST_F(QtWindowTest, WindowHasItsFrameAndIcon)
{
    QWidget& window = NativeWidget(*form);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The frame is resizable only if the minimum and maximum sizes differ; a fixed-size window
    // would have them equal.
    EXPECT_NE(window.minimumSize(), window.maximumSize()) << "the border is resizable";
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
}

TEST_F(QtWindowTest, FontIsElevenPixelSansSerifInLinesOfThirteen)
{
    const QFont font = NativeWidget(*form).font();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    // If the height is not 13, the message names the family Qt actually picked, which is usually a
    // substituted font.
    EXPECT_EQ(QFontMetrics(font).height(), 13) << QFontInfo(font).family().toStdString();
}

TEST_F(QtWindowTest, ControlsHaveTheirFramesAndNoDefaultButton)
{
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"}) {
        auto* edit = NativeWidget(*form).findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_TRUE(edit->hasFrame()) << name;
    }
    // Neither default nor autoDefault, so no button takes a press of Enter made while another
    // control has focus.
    for (const char* name : {"Button1", "Button2", "Button3"}) {
        auto* button = NativeWidget(*form).findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isDefault()) << name;
        EXPECT_FALSE(button->autoDefault()) << name;
    }
}

// ---- Keyboard ----

// Pixels whose brightness differs between two pictures of the same size by
// at least half the scale.
int StronglyDifferentPixels(const QImage& a, const QImage& b)
{
    // Compares only the area both images share (the smaller height and width), so images of
    // different sizes do not read outside either one.
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            // qGray gives brightness from 0 to 255, and 128 is half that scale: black against
            // white (0 and 255) counts, but 100 against 200 does not.
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) >= 128 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(QtWindowTest, FocusedButtonStandsOutPlainly)
{
    driver->Activate(*form);
    for (const ui::TButton* button : {&form->Button1, &form->Button2, &form->Button3}) {
        QWidget& control = NativeWidget(*button);
        SCOPED_TRACE(control.objectName().toStdString());
        // Parks focus on Edit3 first, so the first picture shows the button without focus.
        driver->TabTo(form->Edit3);
        const QImage plain = control.grab().toImage();
        driver->TabTo(*button);
        const QImage focused = control.grab().toImage();
        // A border in a shade near the old one is what a person misses; a
        // mark in strong contrast along at least half the button's edge is not.
        EXPECT_GE(StronglyDifferentPixels(plain, focused), control.width() + control.height());
        driver->Press(Key::Tab);
        // Images are compared exactly, so any focus mark left behind after Tab fails the test.
        EXPECT_TRUE(control.grab().toImage() == plain) << "the mark stays after the focus left";
    }
}

// ---- File choosers ----

// The filters as Qt takes them, made to match in any letter case, as
// Windows' dialogs match.
TEST_F(QtWindowTest, FileDialogsTakeTheirFiltersInAnyLetterCase)
{
    // The file does not exist, yet the open dialog is expected in AnyFile mode, so it still
    // accepts a name that is not there.
    ChooseInput(InFolder("does-not-exist.csv"));
    ChooseOutput(InFolder("old.scr"));
    ASSERT_EQ(answers.fileDialogs.size(), 2u);
    const auto& open = answers.fileDialogs[0];
    EXPECT_EQ(open.fileMode, QFileDialog::AnyFile);
    EXPECT_EQ(open.nameFilters, QStringList{"CSV files (*.csv) (*.[cC][sS][vV])"});
    // The entry the user sees is the description alone, without the bracketed pattern added to it.
    EXPECT_EQ(open.selectedNameFilter, QStringLiteral("CSV files (*.csv)")) << "the first entry, details hidden";
    EXPECT_EQ(answers.fileDialogs[1].nameFilters, QStringList{"SCR file (*.scr) (*.[sS][cC][rR])"});
}

// ---- Filters ----

TEST(NameFilters, MatchInAnyLetterCase)
{
    // Each "description|patterns" pair becomes "description (patterns)". Each letter becomes a
    // bracket pair, ';' between patterns becomes a space, and pairs are joined with ";;", as the
    // second line shows.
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
        // Takes the text after the last '(' and drops the closing ')'. For example, "CSV files
        // (*.csv) (*.[cC][sS][vV])" gives "*.[cC][sS][vV]".
        const QString pattern = nameFilter.section(u'(', -1).chopped(1);
        // Matching is case-sensitive, so only the bracket pairs let "POINTS.CSV" match.
        const QRegularExpression wildcard = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);
        EXPECT_EQ(wildcard.match(QString::fromLatin1(row.name)).hasMatch(), row.listed);
    }
}

// ---- The error box ----

TEST_F(QtWindowTest, ErrorBoxIsAnApplicationModalCriticalBoxWithOk)
{
    FailARun();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    const auto& box = answers.messageBoxes[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
}

// The typed texts go to the run in the locale's encoding, UTF-8 here.
TEST_F(QtWindowTest, NonAsciiTextsSurviveTheRoundTrip)
{
    const std::string output = InFolder("out.scr");
    ChooseFiles("1,2\n");
    // The text is set on the widget directly rather than typed, so no keyboard layout is involved.
    NativeWidget(form->Edit4).setText(QStringLiteral("Gr\u00fcn \u20ac"));
    Create();
    const std::string script = driver->ReadFile(output);
    // The UTF-8 bytes of "Grün €" must appear whole on the COLOR line, between CRLF line ends.
    EXPECT_NE(script.find("\r\nCOLOR Gr\xC3\xBCn \xE2\x82\xAC\r\n"), std::string::npos) << script;

    // A message that carries the typed text comes back intact.
    NativeWidget(form->Edit3).setText(QStringLiteral("1\u00e4"));
    // The answer is queued before Create, so the box that Create opens is closed at once.
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    EXPECT_EQ(answers.messageBoxes[0].text, QStringLiteral("'1\u00e4' is not a valid floating point value."));
}

// ---- The application's error display and locale ----

class Thrower final : public QObject {
protected:
    // Throws from every event it receives, whatever its type.
    bool event(QEvent* /*event*/) override { throw std::runtime_error("Thrown from an event"); }
};

// Not only a button's: any event handler that fails reaches the error box.
TEST(ErrorDisplay, ShowsAFailureOfAnyEventHandler)
{
    ModalAnswers answers;
    Thrower thrower;
    QEvent event(QEvent::User);
    answers.CloseMessageBox();
    // The exception leaves sendEvent without passing through any button handler. The test expects
    // the application's error display to catch it, show it with a full stop added, and count
    // nothing as unexpected.
    QCoreApplication::sendEvent(&thrower, &event);
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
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
    // Five squares make the room: the icon, three buttons and one for the gaps. Each square is the
    // bold line height plus 8. With a 15-pixel line, that is 5 × 23 = 115 pixels beyond the
    // caption's own width.
    return metrics.horizontalAdvance(caption) + 5 * (metrics.height() + 8);
}

TEST(ErrorDisplay, BoxIsWideEnoughForItsCaptionAndTextAndFitsTheScreen)
{
    ModalAnswers answers;
    // A separate form hosts the throwing buttons, so the window under test is not involved.
    ui::TForm other("Other", {0, 0, 200, 100});
    std::string words;
    for (int i = 0; i < 3000; ++i) {
        words += "word" + std::to_string(i) + ' ';
    }
    words += "end";
    // 100,000 characters with no space give the box nowhere to wrap.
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
        // The button is built anew in each pass and destroyed at its end, so each click throws
        // only that row's message.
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
            EXPECT_EQ(box.text, message + u'.');
            // The box is wider than the text's advance, so the short message fits on a single
            // line.
            EXPECT_GT(box.size.width(), textMetrics.horizontalAdvance(box.text)) << "on one line";
        } else {
            // Its start and its end.
            EXPECT_LT(box.text.size(), message.size());
            EXPECT_TRUE(box.text.startsWith(message.left(20))) << box.text.left(40).toStdString();
            EXPECT_TRUE(box.text.endsWith(QStringLiteral("end."))) << box.text.right(40).toStdString();
        }
    }
}

TEST(ScreenCursor, IsQtsWaitCursorOverTheWholeApplication)
{
    // No override cursor is set before the test starts, so any cursor found later came from
    // TScreenCursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const ui::TScreenCursor busy(ui::TCursor::crHourGlass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // A nested default cursor clears the override, and leaving its scope brings the
            // hourglass back, so the cursors behave as a stack.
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

TEST_F(QtWindowTest, DialogsSpeakTheLoadedLanguageAndOurTextsStayAsTheyAre)
{
    struct English {
        // The guard restores English even when an ASSERT leaves the test early, so later tests see
        // the dialogs in English again.
        ~English() { ui::LoadToolkitTranslations("en_US"); }
    } english;
    // Returns false when Qt's German catalogue is not installed. The message names the package to
    // install.
    ASSERT_TRUE(ui::LoadToolkitTranslations("de_DE")) << "Qt's German texts are missing: qt6-translations-l10n";
    answers.CancelFileDialog();
    driver->Click(form->Button1);
    answers.CancelFileDialog();
    driver->Click(form->Button2);
    ASSERT_EQ(answers.fileDialogs.size(), 2u);
    EXPECT_EQ(answers.fileDialogs[0].title, QStringLiteral("\u00d6ffnen"));
    EXPECT_TRUE(answers.fileDialogs[0].buttonTexts.contains(QStringLiteral("Abbrechen")))
        << answers.fileDialogs[0].buttonTexts.join(u',').toStdString();
    EXPECT_EQ(answers.fileDialogs[1].title, QStringLiteral("Speichern unter"));
    // The shown filter text stays untranslated and carries no added pattern.
    EXPECT_EQ(answers.fileDialogs[0].shownFilterText, QStringLiteral("CSV files (*.csv)"));
    EXPECT_EQ(answers.fileDialogs[1].shownFilterText, QStringLiteral("SCR file (*.scr)"));

    // The window's own texts are not translated; only Qt's dialogs are.
    EXPECT_EQ(NativeWidget(*form).windowTitle(), QStringLiteral("CSV to Tav by Olv"));
    EXPECT_EQ(NativeWidget(*form).findChild<QLabel*>("Label1")->text(), QStringLiteral("Input CSV File"));
    EXPECT_EQ(NativeWidget(form->Button3).text(), QStringLiteral("Create Tav script file"));
    Create();
    // Create with no input chosen writes kMissing into Edit1 and opens no box.
    EXPECT_EQ(form->Edit1.Text(), kMissing);
    ChooseInput(InFolder("missing.csv"));
    ChooseOutput(InFolder("out.scr"));
    answers.CloseMessageBox();
    Create();
    ASSERT_EQ(answers.messageBoxes.size(), 1u);
    // The application's own message stays in English while German is loaded.
    EXPECT_EQ(answers.messageBoxes[0].text, QStringLiteral("File not found."));

    // Back in English, which has no translation.
    ui::LoadToolkitTranslations("en_US");
    answers.CancelFileDialog();
    driver->Click(form->Button1);
    // Five dialogs in all: two cancelled above, one each from ChooseInput and ChooseOutput, and
    // this one at index 4.
    ASSERT_EQ(answers.fileDialogs.size(), 5u);
    EXPECT_EQ(answers.fileDialogs[4].title, QStringLiteral("Open"));
    EXPECT_TRUE(answers.fileDialogs[4].buttonTexts.contains(QStringLiteral("Cancel")));
}

}  // namespace
