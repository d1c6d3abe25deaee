#include "application.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QStyleFactory>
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
    QMessageBox box(QMessageBox::Critical, title, FromLocal8Bit(FailureDisplayText(message)),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    RunModal(box);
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
