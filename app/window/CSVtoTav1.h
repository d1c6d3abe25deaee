#pragma once

// The tool's one window: the point list file and box script file choosers,
// the box size and colour code boxes, and the create button.

#include <string>

#include "file_dialogs.h"
#include "form.h"

class TForm1 : public csvtotav::ui::TForm {
public:
    TForm1();

    csvtotav::ui::TLabel Label1;
    csvtotav::ui::TEdit Edit1;
    csvtotav::ui::TButton Button1;
    csvtotav::ui::TOpenDialog OpenDialog1;
    csvtotav::ui::TLabel Label2;
    csvtotav::ui::TEdit Edit2;
    csvtotav::ui::TButton Button2;
    csvtotav::ui::TSaveDialog SaveDialog1;
    csvtotav::ui::TButton Button3;
    csvtotav::ui::TLabel Label3;
    csvtotav::ui::TEdit Edit3;
    csvtotav::ui::TLabel Label4;
    csvtotav::ui::TEdit Edit4;

    // Chooses the point list file and shows its name in Edit1; a cancel
    // shows the name held before. Leaves Edit1's font colour alone.
    void Button1Click(csvtotav::ui::TObject& Sender);

    // Chooses the box script file, applies WithScriptExtension and shows the
    // name in Edit2. Leaves Edit2's font colour alone.
    void Button2Click(csvtotav::ui::TObject& Sender);

    // The create command: turns both name boxes black; marks each chooser
    // without a name by "Missing file name" in red in its box and stops; or
    // else runs GenerateBoxScript on the two names and the typed texts of
    // Edit3 and Edit4, with the wait cursor over the application until it
    // ends. A failed run's RunFailure, or a typed text that the locale's
    // encoding cannot hold (no file touched), leaves the handler for the
    // error box.
    void Button3Click(csvtotav::ui::TObject& Sender);
};

// Makes the application answer its events as this window needs: a change of
// the user's settings reads the decimal separator again
// (ReloadDecimalSeparator), and a failure is worded for the error box as the
// core words it (CurrentFailureDisplay: a full stop added, a long message
// shortened), a RunFailure in the run's encoding. Call once, before the
// window runs.
void ConnectApplicationEvents();

// The box script name the save chooser holds: unchanged where the fourth
// character from the end (the first where the name is shorter than four
// characters) is "."; otherwise with ".scr" appended. An empty name, left by
// a cancel before any choice, stays empty so that it counts as missing.
// Examples: "out" gives "out.scr", "out.txt" and "." stay, "out.sc" gives
// "out.sc.scr".
std::string WithScriptExtension(const std::string& fileName);
