// Runs the window tests inside one application object, as the program does.
// gtest_discover_tests runs this program at build time, outside CTest's
// environment: without a display it must still start, so it chooses Qt's
// offscreen platform unless a platform is chosen already.

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>

#include "CSVtoTav1.h"
#include "application.h"

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform warns at every window that it cannot pass size
// hints on; that says nothing about the window under test.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support propagateSizeHints"))) {
        return;
    }
    g_defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    g_defaultHandler = qInstallMessageHandler(QuietHandler);
    testing::InitGoogleTest(&argc, argv);
    csvtotav::ui::TApplication application(argc, argv);
    ConnectApplicationEvents();
    return RUN_ALL_TESTS();
}
