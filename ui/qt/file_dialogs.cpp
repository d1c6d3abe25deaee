/*
 * Qt backend of the file choosers. Execute builds a QFileDialog parented to the owner form's
 * native widget, sets open or save mode, and turns Filter into Qt's ";;"-joined name filters whose
 * patterns match any letter case. It preselects FileName and runs the dialog modally; only an
 * accepted dialog with a selected file changes FileName.
 */
#include "file_dialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <algorithm>

#include "qt/modal.h"
#include "qt/name_filters.h"
#include "qt/native.h"
#include "qt/text_conversion.h"

namespace csvtotav::ui {
namespace {

// Makes a glob pattern match any case by replacing each cased character with a bracket of both
// forms: "*.csv" becomes "*.[cC][sS][vV]".
QString AnyCasePattern(const QString& pattern)
{
    QString result;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower == upper) {
            result += c;
        } else {
            result += u'[';
            result += lower;
            result += upper;
            result += u']';
        }
    }
    return result;
}

}  // namespace

bool TFileDialog::Execute()
{
    QFileDialog dialog(&NativeWidget(owner_));
    dialog.setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // AnyFile lets the open dialog accept a name that does not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(FromLocal8Bit(CaseInsensitiveNameFilters(Filter)));
    dialog.selectFile(FromFileName(FileName));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    FileName = ToFileName(dialog.selectedFiles().constFirst());
    return true;
}

std::string CaseInsensitiveNameFilters(const std::string& filter)
{
    const QStringList parts = FromLocal8Bit(filter).split(u'|');
    QStringList entries;
    // Parts are taken in description/pattern pairs; a trailing part without a pair is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns += AnyCasePattern(pattern.trimmed());
        }
        entries += parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return ToLocal8Bit(entries.join(QStringLiteral(";;")));
}

std::string FileNameTail(const std::string& fileName, std::size_t count)
{
    const QList<uint> characters = FromFileName(fileName).toUcs4();
    // A count beyond the name's length is clamped, so the whole name comes back.
    const auto tailLength = std::min(characters.size(), static_cast<qsizetype>(count));
    const QList<uint> tail = characters.sliced(characters.size() - tailLength);
    return ToFileName(QString::fromUcs4(reinterpret_cast<const char32_t*>(tail.constData()), tail.size()));
}

}  // namespace csvtotav::ui
