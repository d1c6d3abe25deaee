#pragma once

// The window's behaviour tests run on every backend: the real TForm1 shown
// and driven through the backend's WindowDriver. A backend's own tests
// derive their fixture from WindowTest to reach its driver's native side.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "CSVtoTav1.h"
#include "number_text.h"
#include "window_driver.h"

namespace csvtotav::test {

inline const std::string kMissing = "Missing file name";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = driver->WhyNoWindows(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        SetDecimalSeparator('.');
        form.emplace();
        ASSERT_NO_FATAL_FAILURE(driver->Show(*form));
    }
    void TearDown() override
    {
        EXPECT_EQ(driver->Unexpected(), 0);
        EXPECT_EQ(driver->Pending(), 0) << "a queued answer found no dialog";
    }

    std::string InFolder(const std::string& name) const { return driver->InFolder(name); }

    void ChooseInput(const std::string& name)
    {
        driver->ChooseFile(name);
        driver->Click(form->Button1);
    }
    void ChooseOutput(const std::string& name)
    {
        driver->ChooseFile(name);
        driver->Click(form->Button2);
    }
    void Create() { driver->Click(form->Button3); }

    // Writes the point list points.csv and chooses it, and out.scr for the script.
    void ChooseFiles(const std::string& points)
    {
        driver->WriteFile(InFolder("points.csv"), points);
        ChooseInput(InFolder("points.csv"));
        ChooseOutput(InFolder("out.scr"));
    }

    // Runs the create command on a point list that does not exist and closes
    // the error box that follows.
    void FailARun()
    {
        ChooseInput(InFolder("missing.csv"));
        ChooseOutput(InFolder("out.scr"));
        driver->CloseMessageBox();
        Create();
    }

    // Before the form, so that the answers outlive it.
    std::unique_ptr<WindowDriver> driver = MakeWindowDriver();
    std::optional<TForm1> form;
};

}  // namespace csvtotav::test
