#pragma once

// csv2tav's command line: what the arguments ask for, and which box script
// each point list file is written to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "point_fields.h"

namespace csvtotav {

// Bytes per read and per write when --block-size is not given: large enough
// that the system calls cost little next to the conversion, small enough to
// keep the run's memory far below a few MiB.
inline constexpr std::size_t kCommandLineBlockSize = 65536;

// The largest --block-size accepted (16 MiB): a run holds one read block and
// one write block, so this bounds what a mistyped size can make it take.
inline constexpr std::size_t kLargestBlockSize = std::size_t{1} << 24;

// The name "-" stands for standard input (as a point list) or standard
// output (after -o or --svg).
inline constexpr std::string_view kStandardStreamArgument = "-";

struct CommandLine {
    enum class Action {
        Run,      // convert the point list files
        Help,     // print the usage, exit 0
        Version,  // print the version, exit 0
    };
    Action action = Action::Run;
    std::vector<std::string> pointLists;   // as given; "-" for standard input
    std::optional<std::string> boxScript;  // -o, as given; "-" for standard output
    std::string boxSizeText = "10";        // passed to the run exactly as given; on Windows in the ANSI code page
    std::string colorCodeText = "72";      // likewise
    std::optional<char> decimalSeparator;  // none: the user's locale
    std::size_t blockSize = kCommandLineBlockSize;
    std::optional<std::string> svg;  // --svg, as given
    bool quiet = false;
    // --field-separator, --columns and --header, any of which reads fields;
    // none: lines split at their last comma, as the window reads them.
    std::optional<FieldLayout> fields;
};

struct ParsedCommandLine {
    CommandLine commandLine;
    std::string usageError;  // empty when the arguments are usable
};

// Reads the arguments (without the program name). Options and file names
// may come in any order; "--" ends the options; "--name=value" is the same
// as "--name value". A usage error names the problem in a few words, for
// instance "-o names one box script, but 2 point list files were given".
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The box script beside a point list file: its extension (the part of the
// last path component from its last ".", unless that is the component's
// first byte) replaced by ".scr", or ".scr" appended where there is none.
// On Windows a component also ends at "\" and at a drive's ":", and the name
// is the one Windows opens (NameAsOpened: without final dots and spaces).
// Example: "data/points.csv" gives "data/points.scr", "points" gives
// "points.scr", "v1.2/.points" gives "v1.2/.points.scr"; on Windows
// "v1.2\points" gives "v1.2\points.scr" and "simple.csv." "simple.scr".
std::string DefaultBoxScriptName(std::string_view pointListName);

// One run of the command: which files it reads and writes, in the names the
// file layer takes, and the names its messages give them ("standard input"
// and "standard output" for "-").
struct Job {
    std::string pointList;
    std::string boxScript;
    std::string shownName;
    std::string shownBoxScript;
    // The run's field layout: the command line's, with the columns it names
    // by number where the plan found them in the file's header.
    std::optional<FieldLayout> fields;
};

// Everything a usable command line asks for, planned before any file is
// touched: the runs in the order given, and the preview's file.
struct Plan {
    std::vector<Job> jobs;
    std::string svg;  // in the file layer's name; empty without --svg
    std::string shownSvg;
    std::string usageError;  // as shown, its names escaped; empty when the plan can be carried out
};

// Plans the runs and refuses, with a usage error, a command line that would
// lose data: a point list without -o that is not a regular file (its box
// script would be named after a device or a pipe), two outputs (box scripts
// and the preview) that are one file, or an output that is one of the point
// list files. Files are compared by identity: device and inode where the file
// exists, the path with its folders' links resolved where it does not, and
// "-" is the process's standard stream. A character device (a terminal,
// /dev/null) may be read and written at once, but not written twice.
// Example: "a.csv a.txt" is refused, both scripts being "a.scr".
// A column chosen by name must be in the header of every point list that
// is a regular file (its header alone is read here; the run of any other
// file fails where it is not).
Plan PlanJobs(const CommandLine& commandLine);

// The usage error of a field separator that is the decimal separator too
// (given, or the locale's); empty where they differ or fields are not read.
std::string FieldSeparatorProblem(const CommandLine& commandLine, char decimalSeparator);

// The usage text of --help.
std::string_view UsageText();

}  // namespace csvtotav
