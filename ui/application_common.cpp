// The parts of application.h that every backend shares, over the steps each
// gives in backend.h.

#include "application.h"

#include <cstddef>
#include <exception>
#include <utility>

#include "backend.h"
#include "error_box.h"

namespace csvtotav::ui {
namespace {

// The title counts the first 255 characters of the program file's name
// only: what a 256-character buffer holds beside its terminator.
constexpr std::size_t kMaxProgramFileNameLength = 255;

TCursor g_cursor = TCursor::crDefault;

TSettingsChangeEvent g_onSettingsChange;
TErrorTextEvent g_onErrorText;

void ShowCursor(TCursor cursor)
{
    backend::ShowCursor(g_cursor, cursor);
    g_cursor = cursor;
}

}  // namespace

TCursor ScreenCursor() { return g_cursor; }

void SetOnSettingsChange(TSettingsChangeEvent handler) { g_onSettingsChange = std::move(handler); }

void SetOnErrorText(TErrorTextEvent describe) { g_onErrorText = std::move(describe); }

TErrorText CurrentErrorText()
{
    if (g_onErrorText) {
        return g_onErrorText();
    }
    try {
        throw;
    } catch (const std::exception& failure) {
        return {failure.what(), TTextEncoding::kLayer};
    } catch (...) {
        return {"Unexpected failure of an unknown kind", TTextEncoding::kLayer};
    }
}

namespace backend {

void RaiseSettingsChange()
{
    if (g_onSettingsChange) {
        g_onSettingsChange();
    }
}

}  // namespace backend

TScreenCursor::TScreenCursor(TCursor cursor)
    : previous_(g_cursor)
{
    ShowCursor(cursor);
}

TScreenCursor::~TScreenCursor() { ShowCursor(previous_); }

std::string DeriveTitle(const std::string& programFileName)
{
    std::u16string name = backend::FileNameText(programFileName).substr(0, kMaxProgramFileNameLength);
    if (const std::size_t separator = name.find_last_of(backend::kFolderSeparators);
        separator != std::u16string::npos) {
        name.erase(0, separator + 1);
    }
    if (const std::size_t dot = name.find(u'.'); dot != std::u16string::npos) {
        name.resize(dot);
    }
    if (name.size() > 1) {
        // Appended, not "first + rest": g++ 12 at -O3 takes the latter for a
        // copy that may overlap itself (a false -Wrestrict).
        const std::u16string rest = backend::LowerCase(std::u16string_view(name).substr(1));
        name.resize(1);
        name += rest;
    }
    return backend::TitleText(name);
}

}  // namespace csvtotav::ui
