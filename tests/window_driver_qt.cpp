/*
 * Drives the form's real Qt widgets in-process. NativeWidget and NativeOf turn each form control
 * into its widget; QTest delivers keys and clicks either to the widget that has the focus or to a
 * named one; files live in a QTemporaryDir that is removed with the driver. Dialog and error box
 * answers are queued in the inherited answers object, and FileDialogs and ErrorBoxes read its
 * records back as the shared structs. SetUserDecimalComma saves LC_ALL before it first changes it,
 * and the destructor puts that value back.
 */
#include "window_driver_qt.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

#include "form.h"
#include "number_text.h"
#include "qt/native.h"

namespace csvtotav::test {
namespace {

using ui::NativeWidget;

QString FromUtf8(const std::string& text)
{
    // The explicit size keeps embedded NUL bytes and needs no terminator; every UTF-8 name and
    // text the suite passes goes through here.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void KeyOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Keys go to whichever widget the application reports as focused, as a real keyboard's would,
    // so a focus problem shows up as a wrong target.
    QWidget* focus = QApplication::focusWidget();
    // A fatal gtest assertion returns only from this helper, so the caller goes on after the
    // failure is recorded.
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
    QTest::keyClick(focus, key, modifiers);
}

// The key and its modifiers as Qt names them.
std::pair<Qt::Key, Qt::KeyboardModifiers> QtKeyOf(Key key)
{
    switch (key) {
    case Key::Enter:
        // Main Enter is Key_Return; keypad Enter is Key_Enter with KeypadModifier, so the widgets
        // can tell the two apart.
        return {Qt::Key_Return, Qt::NoModifier};
    case Key::KeypadEnter:
        return {Qt::Key_Enter, Qt::KeypadModifier};
    case Key::Space:
        return {Qt::Key_Space, Qt::NoModifier};
    case Key::Escape:
        return {Qt::Key_Escape, Qt::NoModifier};
    case Key::Tab:
        return {Qt::Key_Tab, Qt::NoModifier};
    }
    // Reached only for a value outside the enum's named keys.
    return {Qt::Key_unknown, Qt::NoModifier};
}

// The locale whose decimal separator is ','.
constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";

QWidget& NativeOf(Control control)
{
    // Each of the three control kinds has its own NativeWidget overload, and all of them come back
    // as a QWidget.
    return control.Visit([](const auto& c) -> QWidget& { return NativeWidget(c); });
}

void TabToWidget(const QWidget& control)
{
    // Eight presses are enough to go once round the seven tab stops that the suite's tab order
    // test walks, starting from any of them; the loop stops early once the control has the focus.
    for (int i = 0; i < 8 && QApplication::focusWidget() != &control; ++i) {
        KeyOnFocus(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), &control);
}

class QtWindowDriver final : public AnsweringDriver<ui::testing::ModalAnswers> {
public:
    ~QtWindowDriver() override
    {
        // savedLocale_ holds a value only after SetUserDecimalComma ran, so a driver that never
        // changed the locale leaves the environment alone.
        if (savedLocale_) {
            // The inner optional records whether LC_ALL was set at all, so an unset variable is
            // unset again rather than set to an empty string.
            if (*savedLocale_) {
                setenv("LC_ALL", (*savedLocale_)->c_str(), 1);
            } else {
                unsetenv("LC_ALL");
            }
            // Sets the application's separator back to '.' as well, since the tests read it
            // through DecimalSeparator.
            SetDecimalSeparator('.');
        }
    }

    std::string WhyNoWindows() const override { return {}; }

    void Show(ui::TForm& form) override
    {
        // An invalid temporary folder would make every InFolder name point nowhere, so the test
        // stops here before the form is shown.
        ASSERT_TRUE(folder.isValid());
        form.Show();
        // The wait returns false if the window is not exposed in time, which fails the test
        // instead of letting later input reach a window that is not yet there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&NativeWidget(form)));
    }

    bool Visible(const ui::TForm& form) const override { return NativeWidget(form).isVisible(); }

    void Activate(const ui::TForm& form) override
    {
        QWidget& window = NativeWidget(form);
        QApplication::setActiveWindow(&window);
        // setActiveWindow alone does not guarantee activation by the time it returns; the wait
        // makes sure the focus checks that follow see the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::string InFolder(const std::string& name) const override
    {
        // filePath joins the temporary folder and the name with '/'.
        return folder.filePath(FromUtf8(name)).toStdString();
    }

    void WriteFile(const std::string& name, const std::string& bytes) const override
    {
        // encodeName turns the name into the bytes the file system expects, so non-ASCII names
        // open the same file that QFile later reads.
        std::ofstream(QFile::encodeName(FromUtf8(name)).toStdString(), std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& name) const override
    {
        QFile file(FromUtf8(name));
        if (!file.open(QIODevice::ReadOnly)) {
            // Gives back a marker instead of throwing, so a file that is missing shows up as a
            // failed comparison.
            return "<cannot read " + name + ">";
        }
        return file.readAll().toStdString();
    }

    bool Exists(const std::string& name) const override { return QFile::exists(FromUtf8(name)); }

    std::string ProgramFileName() const override
    {
        // encodeName gives the local 8-bit form that DeriveTitle is then given to work from.
        return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    }

    void ChooseFile(const std::string& name) override { answers.ChooseFile(FromUtf8(name)); }

    std::vector<FileDialogShown> FileDialogs() const override
    {
        std::vector<FileDialogShown> dialogs;
        for (const auto& seen : answers.fileDialogs) {
            dialogs.push_back({
                .save = seen.acceptMode == QFileDialog::AcceptSave,
                .filter = seen.shownFilterText.toStdString(),
                .modal = seen.modality == Qt::ApplicationModal,
                .asksOverwrite = !seen.options.testFlag(QFileDialog::DontConfirmOverwrite),
                .addsExtension = !seen.defaultSuffix.isEmpty(),
                // Several names would show joined, and so unlike any one name.
                .startName = seen.startFiles.join(u'|').toStdString(),
            });
        }
        return dialogs;
    }

    std::vector<ErrorBoxSeen> ErrorBoxes() const override
    {
        std::vector<ErrorBoxSeen> boxes;
        for (const auto& box : answers.messageBoxes) {
            boxes.push_back({box.text.toStdString(), box.title.toStdString(), box.cursor});
        }
        return boxes;
    }

    void Click(const ui::TButton& button) override { QTest::mouseClick(&NativeWidget(button), Qt::LeftButton); }

    void Press(Key key) override
    {
        const auto [qtKey, modifiers] = QtKeyOf(key);
        KeyOnFocus(qtKey, modifiers);
    }

    void PressIn(const ui::TEdit& edit, Key key) override
    {
        const auto [qtKey, modifiers] = QtKeyOf(key);
        QTest::keyClick(&NativeWidget(edit), qtKey, modifiers);
    }

    void TabTo(const ui::TButton& button) override { TabToWidget(NativeWidget(button)); }
    void TabTo(const ui::TEdit& edit) override { TabToWidget(NativeWidget(edit)); }
    bool HasFocus(Control control) const override { return QApplication::focusWidget() == &NativeOf(control); }

    // Through the clipboard and the keys a person uses.
    void PasteOver(const ui::TEdit& edit, const std::string& text) override
    {
        TabToWidget(NativeWidget(edit));
        QGuiApplication::clipboard()->setText(FromUtf8(text));
        KeyOnFocus(Qt::Key_A, Qt::ControlModifier);
        KeyOnFocus(Qt::Key_V, Qt::ControlModifier);
    }

    void Type(const ui::TEdit& edit, const std::string& text) override
    {
        QTest::keyClicks(&NativeWidget(edit), FromUtf8(text));
    }

    Rgb TextColor(const ui::TEdit& edit) const override
    {
        // rgb() gives 0xAARRGGBB; the mask drops the alpha, so opaque red 0xFFFF0000 compares
        // equal to kRed 0xFF0000.
        return NativeWidget(edit).palette().color(QPalette::Text).rgb() & 0xFFFFFFu;
    }

    // Well past any 16-bit count too.
    std::size_t LongTextLength() const override { return 100'003; }

    // Through the environment the process reads its locale from.
    std::string SetUserDecimalComma() override
    {
        // Creating and freeing the locale only checks that it is installed; when it is not, the
        // reason comes back and the calling test is skipped rather than failed.
        if (locale_t locale = newlocale(LC_ALL_MASK, kDecimalCommaLocale, nullptr)) {
            freelocale(locale);
        } else {
            return std::string("the ") + kDecimalCommaLocale + " locale is not installed (scripts/setup.sh makes it)";
        }
        // Saved only on the first call, so a second call does not save the comma locale as the
        // value to restore.
        if (!savedLocale_) {
            const char* saved = std::getenv("LC_ALL");
            savedLocale_.emplace(saved != nullptr ? std::optional<std::string>(saved) : std::nullopt);
        }
        setenv("LC_ALL", kDecimalCommaLocale, 1);
        return {};
    }

    // The backend has a single notice, so SendSettingsNotice needs neither its form nor its notice
    // argument.
    std::vector<std::string> SettingsNotices() const override { return {"QEvent::LocaleChange"}; }

    // To the application, as the platform posts it.
    void SendSettingsNotice(const ui::TForm& /*form*/, const std::string& /*notice*/) override
    {
        QEvent change(QEvent::LocaleChange);
        // sendEvent delivers the event synchronously, so the separator has been read again by the
        // time this returns.
        QCoreApplication::sendEvent(qApp, &change);
    }

    std::string Caption(const ui::TForm& form) const override { return NativeWidget(form).windowTitle().toStdString(); }

    Place OuterPlace(const ui::TForm& form) const override
    {
        // frameGeometry includes the window frame and gives the frame's screen position, which is
        // what OuterPlace means.
        const QRect frame = NativeWidget(form).frameGeometry();
        return {frame.x(), frame.y(), frame.width(), frame.height()};
    }

    Place PlaceOf(Control control) const override
    {
        // geometry() is relative to the parent widget, which for these controls is the form's
        // client area.
        const QRect place = NativeOf(control).geometry();
        return {place.x(), place.y(), place.width(), place.height()};
    }

    std::string TextOf(Control control) const override
    {
        // QLabel, QLineEdit and QPushButton each have text(), so one generic lambda covers every
        // kind of control.
        return control.Visit([](const auto& c) { return NativeWidget(c).text().toStdString(); });
    }

    int TextWidth(Control control) const override
    {
        return control.Visit([](const auto& c) {
            const auto& widget = NativeWidget(c);
            // horizontalAdvance measures the text in the widget's own font, which is the font it
            // is drawn in.
            return widget.fontMetrics().horizontalAdvance(widget.text());
        });
    }

    int LineHeight(Control control) const override { return NativeOf(control).fontMetrics().height(); }

    bool ReadOnly(const ui::TEdit& edit) const override { return NativeWidget(edit).isReadOnly(); }

    void Resize(ui::TForm& form, int width, int height) override
    {
        NativeWidget(form).resize(width, height);
        // Delivers the resize and any re-layout it triggers before the test reads the controls'
        // places.
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;

private:
    // LC_ALL before SetUserDecimalComma, where it ran: its value or unset.
    std::optional<std::optional<std::string>> savedLocale_;
};

}  // namespace

// The suite makes its drivers only through this function; AnswersOf depends on that.
std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<QtWindowDriver>(); }

// Here '/' alone separates folders, which the shared rows cover.
std::vector<TitleRow> SystemTitleRows() { return {}; }

// The static_cast is valid only for a driver that MakeWindowDriver made, which is always a
// QtWindowDriver on this backend.
ui::testing::ModalAnswers& AnswersOf(WindowDriver& driver) { return static_cast<QtWindowDriver&>(driver).answers; }

}  // namespace csvtotav::test
