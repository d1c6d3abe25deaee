// The window program: reads the decimal separator, starts the application
// and runs the main window until it is closed.

#include <csignal>

#include "CSVtoTav1.h"
#include "application.h"
#include "arithmetic_choice.h"
#include "number_text.h"

int main(int argc, char* argv[])
{
#ifdef SIGPIPE
    // A script written to a pipe whose reader has gone must fail with a
    // message, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Before any number is read or written: the x87, or the software type
    // where the x87 is shortened, silently.
    csvtotav::ChooseArithmetic();
    csvtotav::LoadDecimalSeparator();
    csvtotav::ui::TApplication Application(argc, argv);
    ConnectApplicationEvents();
    TForm1 Form1;
    return Application.Run(Form1);
}
