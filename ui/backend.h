#pragma once

// What each backend of the layer gives the code they all share
// (application_common.cpp): the few steps that differ between toolkits.
// Only the layer's own sources include it.

#include <string>
#include <string_view>

#include "application.h"

namespace csvtotav::ui::backend {

// Shows `cursor` over the whole application at once, where `shown` is the
// one shown until now.
void ShowCursor(TCursor shown, TCursor cursor);

// The characters that end a folder in a program file's name.
extern const std::u16string_view kFolderSeparators;

// A program file's name, 8-bit as the file system names it, as the toolkit's
// UTF-16 text.
std::u16string FileNameText(const std::string& fileName);

// The text in lower case, as the toolkit maps case.
std::u16string LowerCase(std::u16string_view text);

// A title as the 8-bit text the layer gives its users.
std::string TitleText(const std::u16string& title);

// Raises the application's TSettingsChangeEvent, for the backend that heard
// the operating system's announcement.
void RaiseSettingsChange();

}  // namespace csvtotav::ui::backend
