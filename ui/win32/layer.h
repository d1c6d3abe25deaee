#pragma once

// Between the parts of the Win32 layer.

#include <windows.h>

namespace csvtotav::ui {

class TForm;

// The message loop ends (WM_QUIT) when this form's window is destroyed.
void EndLoopWithForm(TForm& form);

}  // namespace csvtotav::ui
