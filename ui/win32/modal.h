#pragma once

// Every file dialog and message box of the layer is shown through these two
// calls, which are also the seam through which a test answers them in place
// of a person: it receives exactly what the system's call would receive.

#include <functional>
#include <string>

#include <windows.h>

#include <commdlg.h>

namespace csvtotav::ui {

enum class FileDialogKind { Open, Save };

// Shows the system's open-file or save-file dialog (GetOpenFileNameW or
// GetSaveFileNameW) with these settings; gives whether a name was confirmed,
// which then stands in settings.lpstrFile.
using FileDialogCall = std::function<bool(FileDialogKind kind, OPENFILENAMEW& settings)>;

// Shows the system's message box (MessageBoxW); gives the button pressed.
using MessageBoxCall = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;

// Installs the calls for every following dialog and box; empty functions
// restore the system's own.
void SetModalCalls(FileDialogCall fileDialog, MessageBoxCall messageBox);

bool ShowFileDialog(FileDialogKind kind, OPENFILENAMEW& settings);
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

}  // namespace csvtotav::ui
