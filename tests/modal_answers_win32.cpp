/*
 * Replaces the Win32 layer's file dialog and message box calls through SetModalCalls for the
 * object's lifetime, and the destructor clears both. The file dialog call records the
 * OPENFILENAMEW settings, then calls Take with a predicate that accepts only answers other than
 * Close. If Take returns nothing or a Cancel, the call returns false; a Choose writes its name
 * into the caller's buffer and returns true. The message box call records the box, takes with a
 * Close-only predicate and returns IDOK.
 */
#include "modal_answers_win32.h"

#include <algorithm>
#include <optional>

#include "win32/text_conversion.h"

namespace csvtotav::ui::testing {

ModalAnswers::ModalAnswers()
{
    SetModalCalls(
        [this](FileDialogKind kind, OPENFILENAMEW& settings) {
            FileDialogSeen seen;
            seen.kind = kind;
            seen.owner = settings.hwndOwner;
            if (settings.lpstrFilter != nullptr) {
                // The filter is a run of NUL-terminated strings closed by one extra NUL. The scan
                // stops at the first NUL followed by another, and end + 2 keeps both, so
                // L"CSV\0*.csv\0\0" is stored as all 11 characters.
                const wchar_t* end = settings.lpstrFilter;
                while (end[0] != L'\0' || end[1] != L'\0') {
                    ++end;
                }
                seen.filter.assign(settings.lpstrFilter, end + 2);
            }
            seen.filterIndex = settings.nFilterIndex;
            seen.startName = settings.lpstrFile;
            seen.bufferSize = settings.nMaxFile;
            seen.flags = settings.Flags;
            seen.title = settings.lpstrTitle != nullptr;
            seen.initialFolder = settings.lpstrInitialDir != nullptr;
            seen.defaultExtension = settings.lpstrDefExt != nullptr;
            fileDialogs.push_back(seen);
            const std::optional<DialogAnswer> answer =
                Take([](const DialogAnswer& next) { return next.kind != DialogAnswer::Kind::Close; });
            if (!answer || answer->kind == DialogAnswer::Kind::Cancel) {
                return false;
            }
            // As the system's dialog: a name that does not fit is refused.
            if (answer->name.size() + 1 > settings.nMaxFile) {
                ++unexpected;
                return false;
            }
            std::copy(answer->name.begin(), answer->name.end(), settings.lpstrFile);
            settings.lpstrFile[answer->name.size()] = L'\0';
            return true;
        },
        [this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
            messageBoxes.push_back({owner, text, caption, type, ScreenCursor()});
            // The taken answer is not looked at: the box returns IDOK whether or not a Close was
            // queued.
            Take([](const DialogAnswer& next) { return next.kind == DialogAnswer::Kind::Close; });
            return IDOK;
        });
}

ModalAnswers::~ModalAnswers() { SetModalCalls({}, {}); }

void ModalAnswers::ChooseFile(const std::string& name) { Push({DialogAnswer::Kind::Choose, Wide(name)}); }

void ModalAnswers::CancelFileDialog() { Push({DialogAnswer::Kind::Cancel, {}}); }

void ModalAnswers::CloseMessageBox() { Push({DialogAnswer::Kind::Close, {}}); }

}  // namespace csvtotav::ui::testing
