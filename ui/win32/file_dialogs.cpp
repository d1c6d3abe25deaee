#include "file_dialogs.h"

#include <algorithm>

#include <windows.h>

#include <commdlg.h>

#include "win32/modal.h"
#include "win32/native.h"
#include "win32/text_conversion.h"

namespace csvtotav::ui {
namespace {

// Names of at most 259 characters: the platform's path limit of 260 with
// the terminating character.
constexpr std::size_t kFileNameBuffer = MAX_PATH;

// "description|pattern|..." as the system's dialogs take it: each part ended
// by a NUL, the whole by a second NUL. The dialogs match in any letter case.
std::wstring SystemFilter(const std::string& filter)
{
    std::wstring result = Wide(filter);
    std::replace(result.begin(), result.end(), L'|', L'\0');
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

}  // namespace

bool TFileDialog::Execute()
{
    const std::wstring filter = SystemFilter(Filter);
    std::wstring file = Wide(FileName).substr(0, kFileNameBuffer - 1);
    file.resize(kFileNameBuffer, L'\0');

    // The same fixed settings at every showing: the first filter entry, one
    // file, the system's own title and starting folder, no default
    // extension, no read-only box, no check that the file or its folder
    // exists and no question before an existing file is chosen.
    OPENFILENAMEW settings{};
    settings.lStructSize = sizeof settings;
    settings.hwndOwner = NativeWindow(owner_);
    settings.lpstrFilter = filter.c_str();
    settings.nFilterIndex = 1;
    settings.lpstrFile = file.data();
    settings.nMaxFile = static_cast<DWORD>(kFileNameBuffer);
    settings.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!ShowFileDialog(kind_ == Kind::Open ? FileDialogKind::Open : FileDialogKind::Save, settings)) {
        return false;
    }
    FileName = Utf8(file.c_str());
    return true;
}

std::string FileNameTail(const std::string& fileName, std::size_t count)
{
    // Counted in characters: a UTF-8 character starts at every byte that is
    // not a continuation byte (10xxxxxx).
    std::size_t start = fileName.size();
    for (std::size_t taken = 0; start > 0 && taken < count;) {
        --start;
        if ((static_cast<unsigned char>(fileName[start]) & 0xC0) != 0x80) {
            ++taken;
        }
    }
    return fileName.substr(start);
}

}  // namespace csvtotav::ui
