#pragma once

// The error box: how a failure that leaves a click handler or reaches the
// message loop is shown. The application object and the controls both show
// failures here; this unit knows neither of them.

#include <string>

namespace csvtotav::ui {

// Shows the failure now being handled (call it only inside a catch block) in
// the error box: its text as CurrentFailureDisplay gives it, the caption SetErrorBoxCaption set last, the error icon and one OK button,
// modal for the whole application. The box is wide enough for its caption in
// the frame's title bar beside the frame's icon and buttons, and for its text,
// which wraps at a width bound; a text too long for the screen is shown by
// its start and end. Returns when the box is closed.
void HandleException();

// The caption of every error box from now on: the application object sets
// its title here for its lifetime, and the empty caption when it ends.
void SetErrorBoxCaption(const std::string& caption);

}  // namespace csvtotav::ui
