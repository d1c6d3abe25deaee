#include "application.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include <stdexcept>

#include "backend.h"
#include "error_box.h"
#include "form.h"
#include "qt/text_conversion.h"

namespace csvtotav::ui {
namespace {

class Application final : public QApplication {
public:
    Application(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

    // The one place where a failure could reach Qt's event loop, which a C++
    // exception must never cross.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange) {
            // Posted by the platform when the user's locale settings change;
            // it is handled between runs only, as a run never spins the loop.
            backend::RaiseSettingsChange();
        }
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            HandleException();
            return true;
        }
    }
};

// Whether the one application object exists.
bool g_applicationExists = false;

// Qt's classic style: its frames fit the layout's 17-pixel buttons and
// 21-pixel boxes, and it draws keyboard focus plainly, as a dotted rectangle
// in the focused button (which the form also draws as the default button,
// framed in black).
const QString kStyle = QStringLiteral("Windows");

// Qt's catalogue of its own texts: "qtbase_de.qm" and so on.
const QString kToolkitCatalogue = QStringLiteral("qtbase");

bool LoadTranslations(const QLocale& locale)
{
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, kToolkitCatalogue, QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace

namespace backend {

void ShowCursor(TCursor shown, TCursor cursor)
{
    if (cursor == shown) {
        return;
    }
    if (shown != TCursor::crDefault) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (cursor == TCursor::crHourGlass) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

const std::u16string_view kFolderSeparators = u"/";

std::u16string FileNameText(const std::string& fileName) { return FromFileName(fileName).toStdU16String(); }

std::u16string LowerCase(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdU16String();
}

std::string TitleText(const std::u16string& title) { return ToLocal8Bit(QString::fromStdU16String(title)); }

}  // namespace backend

struct TApplication::Impl {
    Impl(int& argc, char** argv)
        : application(argc, argv)
        , title(DeriveTitle(ToFileName(QCoreApplication::applicationFilePath())))
    {
    }
    Application application;
    std::string title;
};

TApplication::TApplication(int& argc, char** argv)
{
    if (g_applicationExists) {
        throw std::logic_error("Only one application object may exist");
    }
    impl_ = std::make_unique<Impl>(argc, argv);
    g_applicationExists = true;
    SetErrorBoxCaption(impl_->title);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/csvtotav/csvtotav.png")));
    QApplication::setStyle(QStyleFactory::create(kStyle));
    LoadTranslations(QLocale::system());
}

TApplication::~TApplication()
{
    SetErrorBoxCaption(std::string());
    g_applicationExists = false;
}

const std::string& TApplication::Title() const { return impl_->title; }

int TApplication::Run(TForm& mainForm)
{
    mainForm.Show();
    return QApplication::exec();
}

bool LoadToolkitTranslations(const std::string& localeName)
{
    return LoadTranslations(QLocale(QString::fromStdString(localeName)));
}

}  // namespace csvtotav::ui
