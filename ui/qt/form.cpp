#include "form.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "error_box.h"
#include "qt/native.h"
#include "qt/text_conversion.h"

namespace csvtotav::ui {
namespace {

// The layout's places and sizes are made for a font whose lines are 13
// pixels high: characters 11 pixels high (8 point at 96 pixels per inch)
// plus leading.
constexpr int kDesignFontPixelSize = 11;
constexpr int kDesignLineHeight = 13;

// Keeps a line end out of an edit box the user types in: Qt's line edit
// takes the CR and LF of a pasted or dropped text as they are, and the
// box's text goes into one line of the script. They are dropped, as a
// browser's single-line field drops them; nothing else changes.
class SingleLineValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        for (qsizetype i = input.size(); i-- > 0;) {
            if (input[i] == u'\r' || input[i] == u'\n') {
                input.remove(i, 1);
                if (position > i) {
                    --position;
                }
            }
        }
        return Acceptable;
    }
};

QFont LayerFont()
{
    QFont font;
    // Where the first is missing, the condensed face keeps every caption
    // within the width the layout gives it; any sans-serif face comes next.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDesignFontPixelSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// Scales a design length to the font's line height, rounding to nearest.
int Scaled(int length, int lineHeight)
{
    return (2 * length * lineHeight + kDesignLineHeight) / (2 * kDesignLineHeight);
}

// Sets the outer size once the window manager has told the frame's size;
// until then the client area takes the whole size.
class OuterSizeKeeper final : public QObject {
public:
    OuterSizeKeeper(QWidget& window, int width, int height)
        : QObject(&window)
        , window_(window)
        , width_(width)
        , height_(height)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (!adjusted_ && watched == &window_ &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
            const QMargins frame =
                window_.windowHandle() != nullptr ? window_.windowHandle()->frameMargins() : QMargins();
            if (!frame.isNull()) {
                adjusted_ = true;
                window_.resize(width_ - frame.left() - frame.right(), height_ - frame.top() - frame.bottom());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    int width_;
    int height_;
    bool adjusted_ = false;
};

// Enter and keypad Enter press the button that has the focus, as Space does,
// and it is drawn as the default button while it has the focus. A window
// that is no dialog has no default button otherwise, so with the focus
// elsewhere Enter and Esc press nothing. Auto-default only while focused:
// the style keeps room for the default frame around an auto-default button,
// which would shrink every button that has no focus.
class PushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        setAutoDefault(true);
        setDefault(true);
        QPushButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QPushButton::focusOutEvent(event);
        setDefault(false);
        setAutoDefault(false);
    }
};

}  // namespace

struct TForm::Impl {
    QWidget window;
    int lineHeight = kDesignLineHeight;
    // Controls may go before the form; QPointer forgets them then.
    std::vector<std::pair<int, QPointer<QWidget>>> tabOrder;

    void Place(QWidget& control, TBounds bounds) const
    {
        control.setGeometry(Scaled(bounds.left, lineHeight), Scaled(bounds.top, lineHeight),
                            Scaled(bounds.width, lineHeight), Scaled(bounds.height, lineHeight));
    }

    void AddToTabOrder(int order, QWidget& control)
    {
        std::erase_if(tabOrder, [](const auto& entry) { return entry.second.isNull(); });
        tabOrder.emplace_back(order, &control);
        std::stable_sort(tabOrder.begin(), tabOrder.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < tabOrder.size(); ++i) {
            QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
        }
    }
};

TForm::TForm(const std::string& caption, TBounds bounds)
    : impl_(std::make_unique<Impl>())
{
    QWidget& window = impl_->window;
    window.setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    window.setWindowTitle(FromLocal8Bit(caption));
    window.setFont(LayerFont());
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    impl_->lineHeight = QFontMetrics(window.font()).height();
    const int width = Scaled(bounds.width, impl_->lineHeight);
    const int height = Scaled(bounds.height, impl_->lineHeight);
    window.move(bounds.left, bounds.top);
    window.resize(width, height);
    new OuterSizeKeeper(window, width, height);
}

TForm::~TForm() = default;

void TForm::Show()
{
    for (const auto& [order, control] : impl_->tabOrder) {
        if (!control.isNull()) {
            control->setFocus();
            break;
        }
    }
    impl_->window.show();
}

struct TLabel::Impl {
    QLabel* label;
};

TLabel::TLabel(TForm& owner, const std::string& name, TBounds bounds, const std::string& caption)
    : impl_(std::make_unique<Impl>(new QLabel(&ImplOf(owner).window)))
{
    QLabel& label = *impl_->label;
    label.setObjectName(QString::fromLatin1(name));
    label.setTextFormat(Qt::PlainText);
    label.setText(FromLocal8Bit(caption));
    ImplOf(owner).Place(label, bounds);
    label.adjustSize();
    label.setVisible(true);
}

TLabel::~TLabel() { delete impl_->label; }

struct TEdit::Impl {
    QLineEdit* edit;
    TColor fontColor = clWindowText;
};

TEdit::TEdit(TForm& owner, const std::string& name, TBounds bounds, const std::string& text, ReadOnly readOnly,
             int tabOrder)
    : impl_(std::make_unique<Impl>(new QLineEdit(&ImplOf(owner).window)))
{
    QLineEdit& edit = *impl_->edit;
    edit.setObjectName(QString::fromLatin1(name));
    edit.setText(FromLocal8Bit(text));
    edit.setReadOnly(readOnly == ReadOnly::Yes);
    if (readOnly == ReadOnly::No) {
        edit.setValidator(new SingleLineValidator(&edit));
    }
    // Qt's own limit is 32,767 characters; a text is only limited by memory.
    edit.setMaxLength(std::numeric_limits<int>::max());
    ImplOf(owner).Place(edit, bounds);
    ImplOf(owner).AddToTabOrder(tabOrder, edit);
    edit.setVisible(true);
}

TEdit::~TEdit() { delete impl_->edit; }

std::string TEdit::Text() const { return ToLocal8Bit(impl_->edit->text()); }

void TEdit::SetText(const std::string& text) { impl_->edit->setText(FromLocal8Bit(text)); }

TColor TEdit::FontColor() const { return impl_->fontColor; }

void TEdit::SetFontColor(TColor color)
{
    impl_->fontColor = color;
    if (color.isSystemWindowText) {
        impl_->edit->setPalette(QPalette());
        return;
    }
    QPalette palette = impl_->edit->palette();
    palette.setColor(QPalette::Text, QColor(color.red, color.green, color.blue));
    impl_->edit->setPalette(palette);
}

struct TButton::Impl {
    QPushButton* button;
};

TButton::TButton(TForm& owner, const std::string& name, TBounds bounds, const std::string& caption, int tabOrder,
                 TNotifyEvent onClick)
    : impl_(std::make_unique<Impl>(new PushButton(&ImplOf(owner).window)))
{
    QPushButton& button = *impl_->button;
    button.setObjectName(QString::fromLatin1(name));
    button.setText(FromLocal8Bit(caption));
    button.setAutoDefault(false);
    button.setDefault(false);
    ImplOf(owner).Place(button, bounds);
    ImplOf(owner).AddToTabOrder(tabOrder, button);
    button.setVisible(true);
    // A failure must not leave a slot: Qt's own frames are not exception-safe.
    QObject::connect(&button, &QPushButton::clicked, &button, [this, onClick = std::move(onClick)] {
        try {
            onClick(*this);
        } catch (...) {
            HandleException();
        }
    });
}

TButton::~TButton() { delete impl_->button; }

QWidget& NativeWidget(const TForm& form) { return ImplOf(form).window; }

QLabel& NativeWidget(const TLabel& label) { return *ImplOf(label).label; }

QLineEdit& NativeWidget(const TEdit& edit) { return *ImplOf(edit).edit; }

QPushButton& NativeWidget(const TButton& button) { return *ImplOf(button).button; }

}  // namespace csvtotav::ui
