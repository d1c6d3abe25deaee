#include "qt/modal.h"

#include <QDialog>
#include <QTimer>

namespace csvtotav::ui {
namespace {

ModalAnswerer& Answerer()
{
    static ModalAnswerer answerer;
    return answerer;
}

}  // namespace

void SetModalAnswerer(ModalAnswerer answerer) { Answerer() = std::move(answerer); }

int RunModal(QDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (Answerer()) {
        // A zero-delay timer fires inside exec's loop, after the dialog shows.
        QTimer::singleShot(0, &dialog, [&dialog] { Answerer()(dialog); });
    }
    return dialog.exec();
}

}  // namespace csvtotav::ui
