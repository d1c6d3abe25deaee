#pragma once

// What the window's behaviour tests ask of a toolkit backend: choose a file,
// press a button or a key, paste into a box, read a box's text colour,
// answer a dialog and look at what the error boxes showed. Each backend has
// one implementation, made by MakeWindowDriver, that drives the real form
// in-process; names and texts are UTF-8 throughout.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "application.h"

namespace csvtotav::ui {
class TButton;
class TEdit;
class TForm;
class TLabel;
}  // namespace csvtotav::ui

namespace csvtotav::test {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBlack = 0x000000;

enum class Key { Enter, KeypadEnter, Space, Escape, Tab };

// A control of the form, whichever its kind.
class Control {
public:
    Control(const ui::TLabel& label)
        : control_(&label)
    {
    }
    Control(const ui::TEdit& edit)
        : control_(&edit)
    {
    }
    Control(const ui::TButton& button)
        : control_(&button)
    {
    }

    // Calls the visitor with the control as its own type.
    template <class Visitor>
    decltype(auto) Visit(Visitor&& visitor) const
    {
        return std::visit([&](const auto* control) -> decltype(auto) { return visitor(*control); }, control_);
    }

private:
    std::variant<const ui::TLabel*, const ui::TEdit*, const ui::TButton*> control_;
};

// A place in pixels: a control's in its form's client area, a form's frame
// on the screen.
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& place)
    {
        return out << place.width << "x" << place.height << "+" << place.left << "+" << place.top;
    }
};

// What a file dialog offered, in the terms both backends share.
struct FileDialogShown {
    bool save = false;           // or else an open dialog
    std::string filter;          // the filter as the user sees it
    bool modal = false;          // no other window of the application takes input meanwhile
    bool asksOverwrite = false;  // asks before an existing file is taken
    bool addsExtension = false;  // appends an extension of its own to a typed name
    // The name it started with; Qt's dialog gives its folder where none was
    // given, so only a name given counts.
    std::string startName;
};

// What an error box showed.
struct ErrorBoxSeen {
    std::string text;
    std::string caption;
    ui::TCursor cursor{};  // the application's cursor while it showed
};

class WindowDriver {
public:
    virtual ~WindowDriver() = default;

    // Empty where windows can be made; else why not, for a visible skip.
    virtual std::string WhyNoWindows() const = 0;
    // Shows the form and waits until it takes input.
    virtual void Show(ui::TForm& form) = 0;
    virtual bool Visible(const ui::TForm& form) const = 0;
    // Makes the form the active window, as a click on its frame would.
    virtual void Activate(const ui::TForm& form) = 0;

    // A name in a fresh folder of the driver's own, removed with it.
    virtual std::string InFolder(const std::string& name) const = 0;
    virtual void WriteFile(const std::string& name, const std::string& bytes) const = 0;
    virtual std::string ReadFile(const std::string& name) const = 0;
    virtual bool Exists(const std::string& name) const = 0;
    // The running program's file name, from which error boxes take their caption.
    virtual std::string ProgramFileName() const = 0;

    // Answers for the next dialogs, taken in order. A dialog with none left
    // is cancelled and counted in Unexpected.
    virtual void ChooseFile(const std::string& name) = 0;
    virtual void CancelFileDialog() = 0;
    virtual void CloseMessageBox() = 0;
    virtual int Unexpected() const = 0;
    virtual int Pending() const = 0;

    // The file dialogs and the error boxes shown so far.
    virtual std::vector<FileDialogShown> FileDialogs() const = 0;
    virtual std::vector<ErrorBoxSeen> ErrorBoxes() const = 0;

    // A click on the button, as the mouse gives it.
    virtual void Click(const ui::TButton& button) = 0;
    // A key pressed and released on whatever has the keyboard focus.
    virtual void Press(Key key) = 0;
    // A key pressed and released on the box itself, whether or not it has
    // the focus and its window is active.
    virtual void PressIn(const ui::TEdit& edit, Key key) = 0;
    // Presses Tab until the control has the focus, at most once round.
    virtual void TabTo(const ui::TButton& button) = 0;
    virtual void TabTo(const ui::TEdit& edit) = 0;
    virtual bool HasFocus(Control control) const = 0;
    // Replaces the box's whole text as a paste over a selection of all does,
    // and then types the text at the caret as keys would.
    virtual void PasteOver(const ui::TEdit& edit, const std::string& text) = 0;
    virtual void Type(const ui::TEdit& edit, const std::string& text) = 0;

    virtual Rgb TextColor(const ui::TEdit& edit) const = 0;
    // The length of the long texts the boxes are tried with: past the 32,767
    // characters a box takes by default on either toolkit, and no longer
    // than the backend's boxes take in a moment.
    virtual std::size_t LongTextLength() const = 0;

    // Sets the user's decimal separator to ',', as the system's settings
    // do, until the driver goes. Empty where it could, else why not, for a
    // visible skip.
    virtual std::string SetUserDecimalComma() = 0;
    // The notices by which the system tells the application that the user's
    // settings changed, by name, and one of them sent as the system sends it.
    virtual std::vector<std::string> SettingsNotices() const = 0;
    virtual void SendSettingsNotice(const ui::TForm& form, const std::string& notice) = 0;

    // The layout as the backend shows it.
    virtual std::string Caption(const ui::TForm& form) const = 0;
    virtual Place OuterPlace(const ui::TForm& form) const = 0;
    virtual Place PlaceOf(Control control) const = 0;
    // A box's text, a button's or a label's caption.
    virtual std::string TextOf(Control control) const = 0;
    // The width of that text in the control's own font.
    virtual int TextWidth(Control control) const = 0;
    // The height of a line in the control's font, for which the layout scales.
    virtual int LineHeight(Control control) const = 0;
    virtual bool ReadOnly(const ui::TEdit& edit) const = 0;
    // Gives the form a new size, as dragging its border does.
    virtual void Resize(ui::TForm& form, int width, int height) = 0;
};

// Program file names and the titles DeriveTitle gives them that hold on
// this backend's system only (Windows separates folders by "\\" too).
struct TitleRow {
    std::string programFileName;
    std::string title;
};
std::vector<TitleRow> SystemTitleRows();

std::unique_ptr<WindowDriver> MakeWindowDriver();

// A driver's part that forwards to its backend's modal answers.
template <class Answers>
class AnsweringDriver : public WindowDriver {
public:
    void CancelFileDialog() override { answers.CancelFileDialog(); }
    void CloseMessageBox() override { answers.CloseMessageBox(); }
    int Unexpected() const override { return answers.unexpected; }
    int Pending() const override { return answers.pending(); }

    Answers answers;
};

}  // namespace csvtotav::test
