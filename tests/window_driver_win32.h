#pragma once

// The window driver on the Win32 backend: keys through the layer's message
// loop, the dialogs and error boxes answered through the modal seam. Its
// answers stay open to the Win32-only tests, which look at what the system's
// dialogs were asked to show.

#include <string>

#include <windows.h>

#include "modal_answers_win32.h"
#include "window_driver.h"

namespace csvtotav::test {

// Runs what the message loop would run for every message queued.
void Pump();

// A key pressed and released on the control with the focus, through the
// message loop, as the keyboard gives it.
void PressKey(UINT key, bool extended = false);
// The same on the given window, whether or not it has the focus.
void PressKeyOn(HWND window, UINT key, bool extended = false);

// A Windows colour as the suite compares colours.
Rgb RgbOf(COLORREF color);

// A window's text, its NUL characters included.
std::wstring TextOf(HWND window);

// The answers of a driver that MakeWindowDriver made.
ui::testing::ModalAnswers& AnswersOf(WindowDriver& driver);

}  // namespace csvtotav::test
