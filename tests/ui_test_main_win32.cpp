// Runs the window tests inside one application object, as the program does.

#include <gtest/gtest.h>

#include "CSVtoTav1.h"
#include "application.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    csvtotav::ui::TApplication application(argc, argv);
    ConnectApplicationEvents();
    return RUN_ALL_TESTS();
}
