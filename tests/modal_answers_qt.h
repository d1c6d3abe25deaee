#pragma once

// Answers the window's dialogs and error boxes in place of a person, through
// the layer's modal seam, and records what each one showed.

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "answer_queue.h"
#include "application.h"

namespace csvtotav::ui::testing {

// What a shown file dialog offered, read before it was answered.
struct FileDialogSeen {
    QFileDialog::AcceptMode acceptMode{};
    QFileDialog::FileMode fileMode{};
    QFileDialog::Options options;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString shownFilterText;  // what the filter box shows the user
    QStringList startFiles;
    QString defaultSuffix;
    QString title;
    QStringList buttonTexts;  // as shown, without accelerator marks
    Qt::WindowModality modality{};
};

// What a shown error box showed.
struct MessageBoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality{};
    QSize size;        // the box without the frame
    QRect screen;      // the screen's area for windows
    TCursor cursor{};  // the cursor over the application while it showed
};

using Answer = std::function<void(QDialog&)>;

// Installs itself as the answerer for its lifetime. Each shown dialog takes
// the next queued answer; one with none left is rejected and counted in
// unexpected.
class ModalAnswers : public AnswerQueue<testing::Answer> {
public:
    ModalAnswers();
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // Types the name into a file dialog and confirms it.
    void ChooseFile(const QString& name);
    // Cancels a file dialog.
    void CancelFileDialog();
    // Clicks OK in an error box.
    void CloseMessageBox();

    std::vector<FileDialogSeen> fileDialogs;
    std::vector<MessageBoxSeen> messageBoxes;

private:
    void Answer(QDialog& dialog);
};

}  // namespace csvtotav::ui::testing
