#pragma once

// The window driver on the Qt backend: the offscreen platform, the dialogs
// and error boxes answered through the modal seam. Its answers stay open to
// the Qt-only tests, which look at what the native dialogs offered.

#include "modal_answers_qt.h"
#include "window_driver.h"

namespace csvtotav::test {

// The answers of a driver that MakeWindowDriver made.
ui::testing::ModalAnswers& AnswersOf(WindowDriver& driver);

}  // namespace csvtotav::test
