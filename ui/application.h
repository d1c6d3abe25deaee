#pragma once

// The application object: the one per process that starts the toolkit,
// holds the title (the error box's caption) and runs the message loop. Also
// the cursor shown over the whole application.

#include <functional>
#include <memory>
#include <string>

namespace csvtotav::ui {

class TForm;

class TApplication {
public:
    // Initialises the toolkit, derives the title from the running program
    // file's name and loads the toolkit's texts for the user's locale
    // (LoadToolkitTranslations). Only one may exist at a time; argc and argv
    // must outlive it.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The title in the locale's 8-bit encoding; the caption of the error box.
    const std::string& Title() const;

    // Shows the main form and runs the message loop until it is closed; gives
    // the loop's exit code.
    int Run(TForm& mainForm);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What the application does when the operating system announces that the
// user's settings (the locale's among them) changed: called on the user
// interface's thread while the message loop or a dialog waits for input,
// never during a click handler's run, which spins no loop. Replaces the
// handler set before; with none, an announcement changes nothing.
using TSettingsChangeEvent = std::function<void()>;
void SetOnSettingsChange(TSettingsChangeEvent handler);

// Loads the toolkit's own texts (the labels and buttons of the system's file
// dialogs, the error box's button) in the language of a locale named as
// "de_DE", in place of any loaded before; with none for that language they
// are English. The program's own texts (captions, marks, messages) are never
// translated. Gives whether a translation was found.
// Example: after LoadToolkitTranslations("de_DE") the open-file dialog's
// cancel button reads "Abbrechen".
bool LoadToolkitTranslations(const std::string& localeName);

// The mouse cursor over every window of the application.
enum class TCursor {
    crDefault,    // each control's own cursor
    crHourGlass,  // the wait cursor: the application is busy and takes no input
};

// The cursor now shown over the application.
TCursor ScreenCursor();

// Shows a cursor over the whole application for its lifetime, and the one
// shown before once it ends, also when a failure leaves its scope. The
// cursor changes on the screen at once, so that it shows while the thread
// is busy and runs no message loop.
class TScreenCursor {
public:
    explicit TScreenCursor(TCursor cursor);
    ~TScreenCursor();
    TScreenCursor(const TScreenCursor&) = delete;
    TScreenCursor& operator=(const TScreenCursor&) = delete;

private:
    TCursor previous_;
};

// The title for a program file's full name (8-bit, as the file system names
// it): the first 255 characters of the name; of these what follows the last
// "/" (on Windows also "\"); of that what comes before the first "."; every
// character after the first in lower case. Example: "/usr/bin/CSVtoTav" gives
// "Csvtotav", and on Windows so does "C:\Program Files\CSVtoTav\CSVtoTav.exe".
std::string DeriveTitle(const std::string& programFileName);

}  // namespace csvtotav::ui
