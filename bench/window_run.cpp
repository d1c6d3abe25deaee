// The window's run without the window: GenerateBoxScript called as the
// window calls it (128-byte reads and writes, one thread, no progress),
// with "." as the decimal separator, box size "10" and colour "72". Set
// against bare_block_copy's 128-byte loop of the same bytes, it shows what
// the conversion adds to the window's system calls.
// Usage: window_run POINTS SCRIPT

#include <cstdio>

#include "arithmetic_choice.h"
#include "generation_run.h"
#include "number_text.h"
#include "run_failure.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: window_run POINTS SCRIPT\n", stderr);
        return 2;
    }
    csvtotav::ChooseArithmetic();
    csvtotav::SetDecimalSeparator('.');
    try {
        csvtotav::GenerateBoxScript(argv[1], argv[2], "10", "72");
    } catch (const csvtotav::RunFailure& failure) {
        std::fprintf(stderr, "window_run: %s\n", failure.what());
        return 1;
    }
    return 0;
}
