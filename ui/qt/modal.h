#pragma once

// Every dialog and message box of the layer is shown through RunModal, which
// is also the seam through which a test answers them in place of a person.

#include <functional>

class QDialog;

namespace csvtotav::ui {

// Called with the shown dialog once its own event loop runs; it answers the
// dialog as a person would (accept, reject, click a button) and must close it.
using ModalAnswerer = std::function<void(QDialog& dialog)>;

// Installs the answerer for every following modal dialog (an empty function
// restores the person at the screen).
void SetModalAnswerer(ModalAnswerer answerer);

// Shows the dialog modal for the whole application and waits until it is
// closed; gives QDialog's result code.
int RunModal(QDialog& dialog);

}  // namespace csvtotav::ui
