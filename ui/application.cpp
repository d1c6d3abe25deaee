#include "application.h"

#include <QApplication>
#include <QMessageBox>
#include <QEvent>
#include <exception>
#include <stdexcept>

#include "form.h"
#include "modal.h"
#include "native.h"
#include "number_text.h"
#include "text_conversion.h"

namespace csvtotav::ui {
namespace {

// The program file name is read through a 256-character buffer, terminator
// included.
constexpr qsizetype kMaxProgramFileNameLength = 255;

// The code of ".": a message whose last byte is above it gains a full stop.
constexpr unsigned char kFullStopCode = 46;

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

TApplication::Impl* g_instance = nullptr;

}  // namespace

struct TApplication::Impl {
    Impl(int& argc, char** argv)
        : application(argc, argv),
          title(DeriveTitle(ToFileName(QCoreApplication::applicationFilePath()))) {}
    Application application;
    std::string title;
};

TApplication::TApplication(int& argc, char** argv) {
    if (g_instance != nullptr) {
        throw std::logic_error("Only one application object may exist");
    }
    impl_ = std::make_unique<Impl>(argc, argv);
    g_instance = impl_.get();
}

TApplication::~TApplication() {
    g_instance = nullptr;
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
    } catch (const std::exception& failure) {
        message = failure.what();
    } catch (...) {
        message = "Unexpected failure of an unknown kind";
    }
    const QString title = g_instance != nullptr ? FromLocal8Bit(g_instance->title) : QString();
    QMessageBox box(QMessageBox::Critical, title, FromLocal8Bit(WithFullStop(message)),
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

std::string WithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > kFullStopCode) {
        message += '.';
    }
    return message;
}

}  // namespace csvtotav::ui
