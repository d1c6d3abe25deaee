#pragma once

// How texts cross between the window and the core. The core takes and gives
// 8-bit text: typed texts and messages in the locale's encoding, file names
// in the encoding the file system uses. Every conversion of the layer goes
// through these four functions, so that a native layer can swap them.

#include <QString>
#include <string>

namespace csvtotav::ui {

std::string ToLocal8Bit(const QString& text);
QString FromLocal8Bit(const std::string& text);

std::string ToFileName(const QString& name);
QString FromFileName(const std::string& name);

}  // namespace csvtotav::ui
