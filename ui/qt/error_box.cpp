#include "error_box.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "qt/modal.h"
#include "qt/text_conversion.h"

namespace csvtotav::ui {
namespace {

// The caption of every error box; empty while no application object exists.
std::string g_caption;

// The frame's title bar holds the caption, the frame's icon and up to three
// buttons (the box asks for a close button only, but not every window
// manager heeds that), each about a square of the title bar's height: room
// for six such squares beside the caption covers them and the gaps between
// them and around the caption.
constexpr int kTitleBarSquares = 6;
// The title bar's height: the caption's line and 4 pixels above and below.
constexpr int kTitleBarPadding = 8;
// Marks where the middle of a text too long for the screen is left out.
const QString kElision = QStringLiteral("\u2026");
// The widest a word of the error box's text may be: a quarter of the
// screen's width, and no more than 400 pixels, so that the box, which wraps
// its text within half the screen's width or 500 pixels, never needs to
// make itself wider than the screen for one word.
constexpr int kWordsPerScreenWidth = 4;
constexpr int kLongestWord = 400;
// An invisible place where a line may break.
constexpr QChar kBreak(0x200B);

// The error box: only a close button in its title bar, as wide as its
// caption needs there and no taller than the screen.
class ErrorBox final : public QMessageBox {
public:
    ErrorBox(const QString& caption, const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, parent,
                      Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
        , text_(text)
    {
        setTextFormat(Qt::PlainText);
        SetShownText(text);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        const QRect screenArea = screen()->availableGeometry();
        longestWord_ = std::min(screenArea.width() / kWordsPerScreenWidth, kLongestWord);
        SetShownText(text_);
        // Fixes the box's size for its text, wrapped at a width bound and at
        // most the screen's width.
        QMessageBox::showEvent(event);
        Fit();
    }

    bool event(QEvent* event) override
    {
        // Qt's box fixes its size anew on every layout request.
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible()) {
            Fit();
        }
        return handled;
    }

private:
    // Makes the box no taller than the screen and as wide as its caption
    // needs, within the screen's width.
    void Fit()
    {
        const QRect screenArea = screen()->availableGeometry();
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const QFontMetrics title(titleFont);
        const int titleBarHeight = title.height() + kTitleBarPadding;
        // The frame adds the title bar and a border as high at most.
        FitHeight(screenArea.height() - 2 * titleBarHeight);
        const int captionWidth = title.horizontalAdvance(windowTitle()) + kTitleBarSquares * titleBarHeight;
        const int width = std::min(std::max(minimumWidth(), captionWidth), screenArea.width());
        if (width > minimumWidth()) {
            layout()->activate();
            setFixedSize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : minimumHeight());
        }
    }

    // Where the text is too high, shows as much of its start and its end as
    // fits, each the same number of characters. setText fixes the box's size
    // anew; the size it fixes is known at once, while the window's own size
    // may follow later.
    void FitHeight(int maxHeight)
    {
        if (minimumHeight() <= maxHeight) {
            return;
        }
        qsizetype fits = 0;
        qsizetype tooMany = text_.size() / 2 + 1;
        while (tooMany - fits > 1) {
            const qsizetype kept = fits + (tooMany - fits) / 2;
            SetShownText(Elided(kept));
            if (minimumHeight() <= maxHeight) {
                fits = kept;
            } else {
                tooMany = kept;
            }
        }
        SetShownText(Elided(fits));
    }

    // Qt's box wraps its text at spaces only, and lays a word wider than it
    // can be out unreliably; so a word wider than longestWord_ gets a zero
    // width space wherever its width passes a multiple of it.
    void SetShownText(const QString& text)
    {
        const QFontMetrics metrics(font());
        QString shown;
        shown.reserve(text.size());
        int wordWidth = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isSpace()) {
                wordWidth = 0;
            } else if (!c.isLowSurrogate()) {
                const bool pair = c.isHighSurrogate() && i + 1 < text.size();
                const int advance = pair ? metrics.horizontalAdvance(text.mid(i, 2)) : metrics.horizontalAdvance(c);
                if (wordWidth > 0 && wordWidth + advance > longestWord_) {
                    shown += kBreak;
                    wordWidth = 0;
                }
                wordWidth += advance;
            }
            shown += c;
        }
        setText(shown);
    }

    // The first and last `kept` characters with the elision mark between,
    // never splitting a surrogate pair.
    QString Elided(qsizetype kept) const
    {
        qsizetype head = kept;
        if (head > 0 && text_[head - 1].isHighSurrogate()) {
            --head;
        }
        qsizetype tail = kept;
        if (tail > 0 && text_[text_.size() - tail].isLowSurrogate()) {
            --tail;
        }
        return text_.left(head) + kElision + text_.right(tail);
    }

    QString text_;
    int longestWord_ = kLongestWord;
};

}  // namespace

void HandleException()
{
    // On Linux the layer's texts and the run's share the locale's encoding.
    const TErrorText failure = CurrentErrorText();
    ErrorBox box(FromLocal8Bit(g_caption), FromLocal8Bit(failure.text), QApplication::activeWindow());
    RunModal(box);
}

void SetErrorBoxCaption(const std::string& caption) { g_caption = caption; }

}  // namespace csvtotav::ui
