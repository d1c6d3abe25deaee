/*
 * Stands in for a person at each modal dialog the Qt layer shows. The constructor routes every
 * dialog through SetModalAnswerer to Answer, and the destructor clears that route. ChooseFile,
 * CancelFileDialog and CloseMessageBox each Push an answer, and Answer takes the next queued one
 * and runs it on the shown dialog. Each answer checks the dialog's type, records what it showed
 * into fileDialogs or messageBoxes, and then closes it. A dialog with no answer queued, or one
 * still visible after its answer ran, fails the test and is rejected.
 */
#include "modal_answers_qt.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <optional>

#include "qt/modal.h"

namespace csvtotav::ui::testing {
namespace {

// Reads the dialog's settings before it is answered. shownFilterText stays empty when no child
// combo box is named fileTypeCombo. Only visible push buttons are listed, each with every '&'
// removed, so "&Save" is recorded as "Save".
FileDialogSeen Look(QFileDialog& dialog)
{
    FileDialogSeen seen;
    seen.acceptMode = dialog.acceptMode();
    seen.fileMode = dialog.fileMode();
    seen.options = dialog.options();
    seen.nameFilters = dialog.nameFilters();
    seen.selectedNameFilter = dialog.selectedNameFilter();
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        seen.shownFilterText = combo->currentText();
    }
    seen.startFiles = dialog.selectedFiles();
    seen.defaultSuffix = dialog.defaultSuffix();
    seen.title = dialog.windowTitle();
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            seen.buttonTexts += QString(button->text()).remove(u'&');
        }
    }
    seen.modality = dialog.windowModality();
    return seen;
}

}  // namespace

ModalAnswers::ModalAnswers()
{
    SetModalAnswerer([this](QDialog& dialog) { Answer(dialog); });
}

ModalAnswers::~ModalAnswers() { SetModalAnswerer({}); }

void ModalAnswers::ChooseFile(const QString& name)
{
    Push([this, name](QDialog& dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
        // On failure the assertion returns from this lambda without closing the dialog, so Answer
        // then reports it as left open and rejects it.
        ASSERT_NE(fileDialog, nullptr) << "expected a file dialog";
        fileDialogs.push_back(Look(*fileDialog));
        fileDialog->selectFile(name);
        dialog.accept();  // QFileDialog::accept, checks the name as a person's OK would
    });
}

void ModalAnswers::CancelFileDialog()
{
    Push([this](QDialog& dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(fileDialog, nullptr) << "expected a file dialog";
        fileDialogs.push_back(Look(*fileDialog));
        fileDialog->reject();
    });
}

void ModalAnswers::CloseMessageBox()
{
    Push([this](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << "expected a message box";
        messageBoxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                                box->windowModality(), box->size(), box->screen()->availableGeometry(),
                                ScreenCursor()});
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        // A simulated left click on OK closes the box as a user's click would. A box without an OK
        // button fails the assertion above and is left for Answer to reject.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

void ModalAnswers::Answer(QDialog& dialog)
{
    if (const std::optional<testing::Answer> answer = Take()) {
        (*answer)(dialog);
    } else {
        ADD_FAILURE() << "unexpected dialog: " << dialog.metaObject()->className() << " "
                      << dialog.windowTitle().toStdString();
    }
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the answer left the dialog open";
        dialog.reject();
    }
}

}  // namespace csvtotav::ui::testing
