#include "application.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "failure_display.h"
#include "form.h"
#include "modal.h"
#include "native.h"
#include "number_text.h"
#include "run_failure.h"
#include "text_conversion.h"

namespace csvtotav::ui {
namespace {

// The program file name is read through a 256-character buffer, terminator
// included.
constexpr qsizetype kMaxProgramFileNameLength = 255;

class Application final : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}

    // The one place where a failure could reach Qt's event loop, which a C++
    // exception must never cross.
    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::LocaleChange) {
            // Posted by the platform when the user's locale settings change;
            // it is handled between runs only, as a run never spins the loop.
            LoadDecimalSeparator();
        }
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            HandleException();
            return true;
        }
    }
};

// The title of the one application object, while it exists.
const std::string* g_title = nullptr;

// The style of the platform the window was made for: its frames fit the
// layout's 17-pixel buttons and 21-pixel boxes, and it draws keyboard focus
// plainly, as a dotted rectangle in the focused button (which the form also
// draws as the default button, framed in black).
const QString kStyle = QStringLiteral("Windows");

// Qt's catalogue of its own texts: "qtbase_de.qm" and so on.
const QString kToolkitCatalogue = QStringLiteral("qtbase");

bool LoadTranslations(const QLocale& locale) {
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, kToolkitCatalogue, QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}

TCursor g_cursor = TCursor::crDefault;

void ShowCursor(TCursor cursor) {
    if (cursor == g_cursor) {
        return;
    }
    if (g_cursor != TCursor::crDefault) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (cursor == TCursor::crHourGlass) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    g_cursor = cursor;
}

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

// The error box of the platform the window comes from: only a close button
// in its title bar, as wide as its caption needs there and no taller than
// the screen.
class ErrorBox final : public QMessageBox {
public:
    ErrorBox(const QString& caption, const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, parent,
                      Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          text_(text) {
        setTextFormat(Qt::PlainText);
        SetShownText(text);
    }

protected:
    void showEvent(QShowEvent* event) override {
        const QRect screenArea = screen()->availableGeometry();
        longestWord_ = std::min(screenArea.width() / kWordsPerScreenWidth, kLongestWord);
        SetShownText(text_);
        // Fixes the box's size for its text, wrapped at a width bound and at
        // most the screen's width.
        QMessageBox::showEvent(event);
        Fit();
    }

    bool event(QEvent* event) override {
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
    void Fit() {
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
            setFixedSize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                              : minimumHeight());
        }
    }

    // Where the text is too high, shows as much of its start and its end as
    // fits, each the same number of characters. setText fixes the box's size
    // anew; the size it fixes is known at once, while the window's own size
    // may follow later.
    void FitHeight(int maxHeight) {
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
    void SetShownText(const QString& text) {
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
    QString Elided(qsizetype kept) const {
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

struct TApplication::Impl {
    Impl(int& argc, char** argv)
        : application(argc, argv),
          title(DeriveTitle(ToFileName(QCoreApplication::applicationFilePath()))) {}
    Application application;
    std::string title;
};

TApplication::TApplication(int& argc, char** argv) {
    if (g_title != nullptr) {
        throw std::logic_error("Only one application object may exist");
    }
    impl_ = std::make_unique<Impl>(argc, argv);
    g_title = &impl_->title;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/csvtotav/csvtotav.png")));
    QApplication::setStyle(QStyleFactory::create(kStyle));
    LoadTranslations(QLocale::system());
}

TApplication::~TApplication() {
    g_title = nullptr;
}

const std::string& TApplication::Title() const {
    return impl_->title;
}

int TApplication::Run(TForm& mainForm) {
    mainForm.Show();
    return QApplication::exec();
}

void HandleException() {
    std::string message;
    try {
        throw;
    } catch (const RunFailure& failure) {
        message = failure.Message();  // whole, NUL bytes included
    } catch (const std::exception& failure) {
        message = failure.what();
    } catch (...) {
        message = "Unexpected failure of an unknown kind";
    }
    const QString title = g_title != nullptr ? FromLocal8Bit(*g_title) : QString();
    ErrorBox box(title, FromLocal8Bit(FailureDisplayText(message)), QApplication::activeWindow());
    RunModal(box);
}

bool LoadToolkitTranslations(const std::string& localeName) {
    return LoadTranslations(QLocale(QString::fromStdString(localeName)));
}

TCursor ScreenCursor() {
    return g_cursor;
}

TScreenCursor::TScreenCursor(TCursor cursor) : previous_(g_cursor) {
    ShowCursor(cursor);
}

TScreenCursor::~TScreenCursor() {
    ShowCursor(previous_);
}

std::string DeriveTitle(const std::string& programFileName) {
    QString name = FromFileName(programFileName).left(kMaxProgramFileNameLength);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name = name.left(name.indexOf(u'.'));  // indexOf gives -1, left(-1) all, when there is none
    if (!name.isEmpty()) {
        name = name.left(1) + name.mid(1).toLower();
    }
    return ToLocal8Bit(name);
}

}  // namespace csvtotav::ui
