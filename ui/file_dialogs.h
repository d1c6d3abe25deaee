#pragma once

// The file choosers: each holds a filter and the last confirmed name, and
// shows the system's open-file or save-file dialog. Both dialogs start with
// the current FileName, offer the first filter entry, take one name without
// checking it (a file that does not exist, an existing file to overwrite),
// add no extension, bear the system's own title, start in the system's own
// folder choice and are modal for the whole application.

#include <cstddef>
#include <memory>
#include <string>

#include "form.h"

namespace csvtotav::ui {

class TFileDialog : public TObject {
public:
    // Entries "description|pattern", joined by "|"; several patterns of an
    // entry are separated by ";". Patterns match names in any letter case.
    std::string Filter;

    // The full name of the last confirmed file, 8-bit as the file system
    // names it; empty until a name is confirmed.
    std::string FileName;

    // Shows the dialog and waits until it closes. A confirmed name replaces
    // FileName; a cancel leaves it. Gives whether a name was confirmed.
    bool Execute();

protected:
    enum class Kind { Open, Save };
    TFileDialog(TForm& owner, Kind kind)
        : owner_(owner)
        , kind_(kind)
    {
    }

private:
    TForm& owner_;
    Kind kind_;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TForm& owner)
        : TFileDialog(owner, Kind::Open)
    {
    }
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TForm& owner)
        : TFileDialog(owner, Kind::Save)
    {
    }
};

// The last count characters of a file name (the whole name where it has
// fewer), counted in characters, not bytes.
// Example: ("/tmp/out.txt", 4) gives ".txt".
std::string FileNameTail(const std::string& fileName, std::size_t count);

}  // namespace csvtotav::ui
