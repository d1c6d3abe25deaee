/*
 * Converts between QString and std::string, using the locale's 8-bit encoding for texts and
 * QFile's name encoding for file names.
 */
#include "qt/text_conversion.h"

#include <QFile>

namespace csvtotav::ui {

std::string ToLocal8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString FromLocal8Bit(const std::string& text)
{
    // The explicit length keeps any NUL byte inside the text, rather than ending the text there.
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString FromFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace csvtotav::ui
