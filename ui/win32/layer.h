#pragma once

// Between the parts of the Win32 layer.

#include <windows.h>

namespace csvtotav::ui {

class TForm;

// The message loop ends (WM_QUIT) when this form's window is destroyed.
void EndLoopWithForm(TForm& form);

// A window of the layer to own a box while none of the application's is
// active: the first form alive, or none.
HWND FirstLiveForm();

}  // namespace csvtotav::ui
