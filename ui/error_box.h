#pragma once

// The error box: how a failure that leaves a click handler or reaches the
// message loop is shown. The application object and the controls both show
// failures here; this unit knows neither of them.

#include <functional>
#include <string>

namespace csvtotav::ui {

// The encoding of an error box's text.
enum class TTextEncoding {
    kLayer,  // the layer's own 8-bit texts': the locale's on Linux, UTF-8 on Windows
    kRun,    // the run's texts': the locale's on Linux, the ANSI code page on Windows
};

struct TErrorText {
    std::string text;
    TTextEncoding encoding;
};

// How the application words the failure now being handled; called inside a
// catch block. Replaces the one set before. With none, the box shows a
// std::exception's what() as a text of the layer, and a fixed text for
// anything else thrown.
using TErrorTextEvent = std::function<TErrorText()>;
void SetOnErrorText(TErrorTextEvent describe);

// The text of the failure now being handled (call it only inside a catch
// block), as the TErrorTextEvent set last words it.
TErrorText CurrentErrorText();

// Shows the failure now being handled (call it only inside a catch block) in
// the error box: its text as CurrentErrorText gives it, the caption
// SetErrorBoxCaption set last, the error icon and one OK button, modal for
// the whole application. The box is wide enough for its caption in
// the frame's title bar beside the frame's icon and buttons, and for its text,
// which wraps at a width bound; a text too long for the screen is shown by
// its start and end. Returns when the box is closed.
void HandleException();

// The caption of every error box from now on: the application object sets
// its title here for its lifetime, and the empty caption when it ends.
void SetErrorBoxCaption(const std::string& caption);

}  // namespace csvtotav::ui
