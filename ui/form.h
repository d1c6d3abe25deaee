#pragma once

// The form and its controls: labels, single-line edit boxes and push
// buttons, placed by pixel within the form's client area for a font whose
// characters are 11 pixels high in lines of 13. Where the font comes out at
// another line height, every place and size is scaled in that proportion.
// Controls stay fixed to the form's top-left corner when the form is resized.
//
// Each object keeps its toolkit side in an Impl that only the layer's own
// sources define (its name is public so that one object's Impl can refer to
// another's there); they reach it through the friend ImplOf, which only
// argument-dependent lookup finds.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace csvtotav::ui {

// Whatever raises an event; handlers take it as their sender.
class TObject {
public:
    virtual ~TObject() = default;
};

// A font colour: the system's window-text colour, or a fixed RGB value.
struct TColor {
    bool isSystemWindowText = false;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};
inline constexpr TColor clWindowText{true, 0, 0, 0};
inline constexpr TColor clBlack{false, 0, 0, 0};
inline constexpr TColor clRed{false, 255, 0, 0};

// A place and size in pixels at the design font height.
struct TBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

using TNotifyEvent = std::function<void(TObject& sender)>;

class TForm : public TObject {
public:
    // A top-level, resizable window with the given caption, its frame's
    // top-left corner at bounds.left/top and its outer size (frame and title
    // bar included) bounds.width x bounds.height, in the system's button-face
    // colour and the layer's font.
    TForm(const std::string& caption, TBounds bounds);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // Shows the form with the keyboard focus in the control of the lowest
    // tab order.
    void Show();

    struct Impl;

private:
    friend Impl& ImplOf(const TForm& form) { return *form.impl_; }

    std::unique_ptr<Impl> impl_;
};

// Labels size themselves to their caption; bounds.width and height document
// the design and are not used.
class TLabel : public TObject {
public:
    TLabel(TForm& owner, const std::string& name, TBounds bounds, const std::string& caption);
    ~TLabel() override;

    struct Impl;

private:
    friend Impl& ImplOf(const TLabel& label) { return *label.impl_; }

    std::unique_ptr<Impl> impl_;
};

enum class ReadOnly : bool {
    No = false,  // the user types any text
    Yes = true,  // the user selects and copies the text but cannot change it
};

// A single-line edit box with a border and no limit on its text's length.
// One the user types in never holds a line end: CR and LF are dropped from
// whatever is typed, pasted or dropped into it.
class TEdit : public TObject {
public:
    TEdit(TForm& owner, const std::string& name, TBounds bounds, const std::string& text, ReadOnly readOnly,
          int tabOrder);
    ~TEdit() override;

    // The text in the layer's 8-bit encoding, the one file names have: the
    // locale's on Linux, UTF-8 on Windows.
    std::string Text() const;
    void SetText(const std::string& text);

    // The text as the run takes a typed text: in the locale's 8-bit
    // encoding. On Linux that is Text(). On Windows it is the ANSI code page
    // (ToAnsiCodePage), and a character the code page cannot hold fails with
    // a std::runtime_error that names it and the box, by the caption of the
    // label created right before the box, in UTF-8: nothing is replaced.
    // Example: "Box size: 'Ω' in '1Ω' is not a character of the ANSI code
    // page 1252".
    std::string TypedText() const;

    TColor FontColor() const;
    void SetFontColor(TColor color);

    struct Impl;

private:
    friend Impl& ImplOf(const TEdit& edit) { return *edit.impl_; }

    std::unique_ptr<Impl> impl_;
};

// A push button. Space, Enter and keypad Enter press the button that has the
// keyboard focus, which is drawn as the default button while it has it; no
// button is pressed by Enter or Esc while the focus is elsewhere. A failure
// that leaves onClick goes to HandleException.
class TButton : public TObject {
public:
    TButton(TForm& owner, const std::string& name, TBounds bounds, const std::string& caption, int tabOrder,
            TNotifyEvent onClick);
    ~TButton() override;

    struct Impl;

private:
    friend Impl& ImplOf(const TButton& button) { return *button.impl_; }

    std::unique_ptr<Impl> impl_;
};

}  // namespace csvtotav::ui
