#include "CSVtoTav1.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "application.h"
#include "error_box.h"
#include "failure_display.h"
#include "generation_run.h"
#include "number_text.h"
#include "user_locale.h"

using csvtotav::ui::clBlack;
using csvtotav::ui::clRed;
using csvtotav::ui::ReadOnly;
using csvtotav::ui::TObject;

namespace {

const std::string kMissingFileName = "Missing file name";
// The captions of the labels before the two typed boxes, which also name
// the box in a refusal of its text.
const std::string kBoxSizeCaption = "Box size";
const std::string kColorCodeCaption = "Tav color code";
const std::string kScriptExtension = ".scr";

// The fourth character from the end decides, so any three-character
// extension is kept.
constexpr std::size_t kDecidingCharacterFromEnd = 4;

// A typed text as the run takes it. A character the run's encoding cannot
// hold fails before any file is touched, naming the box by its label's
// caption: nothing is replaced. Example on Windows in code page 1252:
// ("Box size", "1Ω") fails with "Box size: 'Ω' in '1Ω' is not a character
// of the ANSI code page 1252".
std::string BoxTextForRun(const std::string& boxCaption, const std::string& typed)
{
    std::string refusal;
    std::optional<std::string> text = csvtotav::RunTextFromUser(typed, refusal);
    if (!text) {
        throw std::runtime_error(boxCaption + ": " + refusal);
    }
    return *std::move(text);
}

}  // namespace

TForm1::TForm1()
    : TForm("CSV to Tav by Olv", {192, 107, 379, 152})
    , Label1(*this, "Label1", {8, 18, 67, 13}, "Input CSV File")
    , Edit1(*this, "Edit1", {80, 14, 241, 21}, "", ReadOnly::Yes, 0)
    , Button1(*this, "Button1", {328, 16, 33, 17}, "...", 1, [this](TObject& s) { Button1Click(s); })
    , OpenDialog1(*this)
    , Label2(*this, "Label2", {8, 42, 60, 13}, "Output script")
    , Edit2(*this, "Edit2", {80, 38, 241, 21}, "", ReadOnly::Yes, 2)
    , Button2(*this, "Button2", {328, 40, 33, 17}, "...", 3, [this](TObject& s) { Button2Click(s); })
    , SaveDialog1(*this)
    , Button3(*this, "Button3", {120, 96, 129, 25}, "Create Tav script file", 4,
              [this](TObject& s) { Button3Click(s); })
    , Label3(*this, "Label3", {8, 66, 39, 13}, kBoxSizeCaption)
    , Edit3(*this, "Edit3", {80, 62, 41, 21}, "10", ReadOnly::No, 5)
    , Label4(*this, "Label4", {144, 66, 73, 13}, kColorCodeCaption)
    , Edit4(*this, "Edit4", {224, 62, 41, 21}, "72", ReadOnly::No, 6)
{
}

void TForm1::Button1Click(TObject& /*Sender*/)
{
    OpenDialog1.Filter = "CSV files (*.csv)|*.CSV";
    OpenDialog1.Execute();
    Edit1.SetText(OpenDialog1.FileName);
}

void TForm1::Button2Click(TObject& /*Sender*/)
{
    SaveDialog1.Filter = "SCR file (*.scr)|*.scr";
    SaveDialog1.Execute();
    SaveDialog1.FileName = WithScriptExtension(SaveDialog1.FileName);
    Edit2.SetText(SaveDialog1.FileName);
}

void TForm1::Button3Click(TObject& /*Sender*/)
{
    Edit2.SetFontColor(clBlack);
    Edit1.SetFontColor(clBlack);
    if (OpenDialog1.FileName.empty() || SaveDialog1.FileName.empty()) {
        if (OpenDialog1.FileName.empty()) {
            Edit1.SetFontColor(clRed);
            Edit1.SetText(kMissingFileName);
        }
        if (SaveDialog1.FileName.empty()) {
            Edit2.SetFontColor(clRed);
            Edit2.SetText(kMissingFileName);
        }
        return;
    }
    // The window neither repaints nor reacts while the run goes on; the wait
    // cursor shows that it works, and is gone before a failure's error box.
    const csvtotav::ui::TScreenCursor busy(csvtotav::ui::TCursor::crHourGlass);
    // Both texts are taken before the run touches a file, the box size first.
    const std::string boxSize = BoxTextForRun(kBoxSizeCaption, Edit3.Text());
    const std::string colorCode = BoxTextForRun(kColorCodeCaption, Edit4.Text());
    csvtotav::GenerateBoxScript(OpenDialog1.FileName, SaveDialog1.FileName, boxSize, colorCode);
}

void ConnectApplicationEvents()
{
    csvtotav::ui::SetOnSettingsChange(csvtotav::ReloadDecimalSeparator);
    csvtotav::ui::SetOnErrorText([] {
        const csvtotav::FailureDisplay failure = csvtotav::CurrentFailureDisplay();
        const auto encoding = failure.source == csvtotav::FailureSource::kRun ? csvtotav::ui::TTextEncoding::kRun
                                                                              : csvtotav::ui::TTextEncoding::kLayer;
        return csvtotav::ui::TErrorText{failure.text, encoding};
    });
}

std::string WithScriptExtension(const std::string& fileName)
{
    if (fileName.empty()) {
        return fileName;
    }
    // The first of the last four characters is the one at position n - 3,
    // or the first character where n - 3 is below 1.
    const std::string tail = csvtotav::ui::FileNameTail(fileName, kDecidingCharacterFromEnd);
    if (tail.front() == '.') {
        return fileName;
    }
    return fileName + kScriptExtension;
}
