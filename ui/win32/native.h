#pragma once

// The windows behind the layer's objects, for the layer itself and for tests
// that look at what the user sees, and what the layer's message loop does
// with each message.

#include <windows.h>

namespace csvtotav::ui {

class TButton;
class TEdit;
class TForm;
class TLabel;

HWND NativeWindow(const TForm& form);
HWND NativeWindow(const TLabel& label);
HWND NativeWindow(const TEdit& edit);
HWND NativeWindow(const TButton& button);

// What the message loop does with a message before dispatching it, for the
// layer's forms: Enter presses the push button that has the focus, as Space
// does; then the dialog manager (IsDialogMessage) moves the focus on Tab and
// Shift+Tab, and takes Enter and Esc elsewhere without pressing anything.
// True where the message has been handled and must not be dispatched.
bool PreTranslateLayerMessage(MSG& message);

}  // namespace csvtotav::ui
